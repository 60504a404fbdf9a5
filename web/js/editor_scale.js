// How much larger or smaller than its default 1024 × 627 the editor is shown.
export function editorScale() {
    return Math.min(window.innerWidth / 1024, window.innerHeight / 627);
}

// Keeps the stylesheet's design unit (--u, one pixel at the default size) as a pixel
// length worked out here, on load and on every resize. The stylesheet defines it from
// viewport units, but a browser that zooms the page (as the plug-in does by the
// desktop's scale) may zoom font sizes made of viewport units a second time: text
// came out twice too large at 200 %. Pixel lengths are zoomed once everywhere.
export function followEditorScale(root = document.documentElement) {
    const update = () => root.style.setProperty('--u', `${editorScale()}px`);
    update();
    window.addEventListener('resize', update);
}
