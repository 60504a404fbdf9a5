// Keeps a canvas's backing store at its displayed size times the device pixel
// ratio, so drawings stay sharp at every editor size, and redraws after a resize.

export class CanvasSurface {
    #redraw;

    constructor(canvas, redraw) {
        this.canvas = canvas;
        this.context = canvas.getContext('2d');
        this.#redraw = redraw;
        this.#fit();
        new ResizeObserver(() => {
            if (this.#fit()) this.#redraw();
        }).observe(canvas);
    }

    // True when the backing store changed size (and so was cleared).
    #fit() {
        const ratio = window.devicePixelRatio || 1;
        const width = Math.max(1, Math.round(this.canvas.clientWidth * ratio));
        const height = Math.max(1, Math.round(this.canvas.clientHeight * ratio));
        if (width === this.canvas.width && height === this.canvas.height) return false;
        this.canvas.width = width;
        this.canvas.height = height;
        return true;
    }

    get width() {
        return this.canvas.width;
    }

    get height() {
        return this.canvas.height;
    }

    get pixelRatio() {
        return window.devicePixelRatio || 1;
    }
}
