// Runs the page's per-frame work (scope requests, meter fall-back) on animation
// frames while the page is visible, and not at all while it is hidden: a hidden
// editor should cost the host nothing.

export function startAnimationLoop({ onFrame, onResume }) {
    let handle = 0;
    const tick = () => {
        handle = requestAnimationFrame(tick);
        onFrame(performance.now());
    };
    const resume = () => {
        if (handle || document.visibilityState === 'hidden') return;
        onResume();
        handle = requestAnimationFrame(tick);
    };
    document.addEventListener('visibilitychange', () => {
        if (document.visibilityState !== 'hidden') {
            resume();
            return;
        }
        cancelAnimationFrame(handle);
        handle = 0;
    });
    resume();
}
