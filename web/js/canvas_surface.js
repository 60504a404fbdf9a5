// Keeps a canvas's backing store at its displayed size times the device pixel
// ratio, so drawings stay sharp at every editor size, and redraws after a resize.

export class CanvasSurface {
    #redraw;

    constructor(canvas, redraw) {
        this.canvas = canvas;
        this.context = canvas.getContext('2d');
        this.#redraw = redraw;
        this.#fit();
        const refit = () => {
            if (this.#fit()) this.#redraw();
        };
        new ResizeObserver(refit).observe(canvas);
        // A zoom or a move to a screen of another density changes the pixel ratio
        // without changing the canvas's size on the page.
        window.addEventListener('resize', refit);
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
