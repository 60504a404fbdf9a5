// The waveform scope: the snapshot's points as a sample-and-hold staircase across
// the whole width, full scale (±1) just inside the top and bottom, over a faint grid
// and scan lines.
//
// What does not move, the grid and the scan lines, is drawn once for the canvas's
// size and kept as its few distinct rows; the trace and its glow are rasterised over
// it by the page itself (scope_trace.js) and the rows the old and the new trace cover
// are put on the canvas at once: a quiet signal repaints a thin band, not the whole
// scope.

import { CanvasSurface } from './canvas_surface.js';
import { editorScale } from './editor_scale.js';
import { paletteColour, paletteRgba } from './palette.js';
import { RowPicture, Staircase, TraceRaster } from './scope_trace.js';

const kHeadroom = 0.9; // full scale reaches 90 % of the half height
const kGlowWidth = 5; // at the default editor size
const kTraceWidth = 1.5;

function samePoints(a, b) {
    if (a.length !== b.length) return false;
    for (let k = 0; k < a.length; ++k) if (a[k] !== b[k]) return false;
    return true;
}

export class ScopeView {
    #surface;
    #points = null;
    #inked = null; // the rows the trace shown covers, glow included: [top, bottom)
    #grid = null; // the grid's pixels, a RowPicture
    #image = null; // what is put on the canvas, and its pixels: { data, pixels }
    #staircase = null;
    #raster = new TraceRaster();

    constructor(canvas) {
        this.#surface = new CanvasSurface(canvas, () => this.#draw());
        this.#draw();
    }

    // Draws `points` unless they are the ones shown already; true when they were new.
    show(points) {
        if (this.#points && samePoints(this.#points, points)) return false;
        this.#points = points;
        const { height } = this.#surface;
        const band = this.#traceRows(height);
        const top = Math.min(band[0], this.#inked ? this.#inked[0] : band[0]);
        const bottom = Math.max(band[1], this.#inked ? this.#inked[1] : band[1]);
        this.#paint(top, bottom);
        this.#inked = band;
        return true;
    }

    // The whole scope anew, for a new canvas size or the first time.
    #draw() {
        const { context: g, width, height, pixelRatio } = this.#surface;
        g.clearRect(0, 0, width, height);
        this.#drawGrid(g, width, height, pixelRatio);
        this.#grid = new RowPicture(new Uint32Array(g.getImageData(0, 0, width, height).data.buffer), width, height);
        const data = g.createImageData(width, height);
        this.#image = { data, pixels: new Uint32Array(data.data.buffer) };
        this.#paint(0, height);
        this.#inked = this.#points ? this.#traceRows(height) : null;
    }

    // The rows from `top` to `bottom`: the grid with the trace over it.
    #paint(top, bottom) {
        if (bottom <= top) return;
        const { context: g, width } = this.#surface;
        const { data, pixels } = this.#image;
        if (this.#points) this.#rasteriseTrace(pixels, top, bottom);
        else this.#grid.copy(pixels, top, bottom);
        g.putImageData(data, 0, 0, 0, top, width, bottom - top);
    }

    #weight(pixelRatio) {
        return Math.max(1, editorScale()) * pixelRatio;
    }

    // Whole rows from above the highest to below the lowest point, with room for the
    // glow's width.
    #traceRows(height) {
        const points = this.#points;
        let low = Infinity;
        let high = -Infinity;
        for (let k = 0; k < points.length; ++k) {
            low = Math.min(low, points[k]);
            high = Math.max(high, points[k]);
        }
        const mid = height / 2;
        const margin = kGlowWidth * this.#weight(this.#surface.pixelRatio) + 2;
        const top = Math.max(0, Math.floor(mid - high * mid * kHeadroom - margin));
        const bottom = Math.min(height, Math.ceil(mid - low * mid * kHeadroom + margin));
        return [top, Math.max(top, bottom)];
    }

    // The scan lines (one dark line every three pixels) and the grid.
    #drawGrid(g, width, height, pixelRatio) {
        const mid = height / 2;
        const line = Math.max(1, Math.round(pixelRatio));
        const period = 3 * line;
        g.fillStyle = paletteColour('--scope-scan-line');
        for (let y = 0; y < height; y += period) g.fillRect(0, y, width, line);
        g.fillStyle = paletteColour('--scope-grid');
        for (let i = 1; i < 8; ++i) g.fillRect(Math.round((i * width) / 8), 0, line, height);
        for (const level of [-0.5, 0.5]) g.fillRect(0, Math.round(mid - level * mid * kHeadroom), width, line);
        g.fillStyle = paletteColour('--scope-axis');
        g.fillRect(0, Math.round(mid), width, line);
    }

    // The grid with the glow and the trace over it into the rows from `top` to `bottom`.
    #rasteriseTrace(pixels, top, bottom) {
        const { width, height, pixelRatio } = this.#surface;
        const points = this.#points;
        const mid = height / 2;
        if (!this.#staircase || this.#staircase.starts.length < points.length) this.#staircase = new Staircase(points.length);
        this.#staircase.trace(points, width, mid, mid * kHeadroom);
        const weight = this.#weight(pixelRatio);
        this.#raster.paint(pixels, this.#grid, top, bottom, this.#staircase, kGlowWidth * weight, paletteRgba('--scope-glow'),
            kTraceWidth * weight, paletteRgba('--scope-trace'));
    }
}
