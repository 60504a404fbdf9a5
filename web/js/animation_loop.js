// The page's moving parts (scope requests, meter fall-back) run only while the page
// is visible: a hidden editor should cost the host nothing. `onShown` runs at once
// when the page is visible now and whenever it becomes visible again; `onHidden`
// whenever it is hidden.

export function whileVisible({ onShown, onHidden }) {
    let shown = false;
    const update = () => {
        const visible = document.visibilityState !== 'hidden';
        if (visible === shown) return;
        shown = visible;
        if (visible) onShown();
        else onHidden();
    };
    document.addEventListener('visibilitychange', update);
    update();
}

// Runs `tick(now)` every `intervalMs` for as long as it returns true, from the
// next kick() on; a tick that returns false lets the timer rest until kicked again.
// Each kick postpones the next tick, so work done elsewhere is not done twice.
export class Ticker {
    #intervalMs;
    #tick;
    #running = false;
    #timer = 0;

    constructor(intervalMs, tick) {
        this.#intervalMs = intervalMs;
        this.#tick = tick;
    }

    start() {
        this.#running = true;
        this.kick();
    }

    stop() {
        this.#running = false;
        clearTimeout(this.#timer);
        this.#timer = 0;
    }

    // The next tick comes `delayMs` from now (one interval by default), replacing any
    // sooner one: whoever kicks has just done the tick's work itself.
    kick(delayMs = this.#intervalMs) {
        if (!this.#running) return;
        clearTimeout(this.#timer);
        this.#timer = setTimeout(() => {
            this.#timer = 0;
            if (this.#tick(performance.now())) this.kick();
        }, delayMs);
    }
}
