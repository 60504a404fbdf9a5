// How much larger or smaller than its default 1024 × 627 the editor is shown.
export function editorScale() {
    return Math.min(window.innerWidth / 1024, window.innerHeight / 627);
}
