// The waveform scope: the snapshot's points as a sample-and-hold staircase across
// the whole width, full scale (±1) just inside the top and bottom, over a faint grid
// and scan lines.

import { CanvasSurface } from './canvas_surface.js';
import { editorScale } from './editor_scale.js';

const kHeadroom = 0.9; // full scale reaches 90 % of the half height
const kTraceColour = '#ffb23e';
const kGlowColour = 'rgba(255, 140, 40, 0.22)';
const kScanLineColour = 'rgba(0, 0, 0, 0.28)';
const kGridColour = 'rgba(90, 200, 180, 0.13)';
const kAxisColour = 'rgba(90, 200, 180, 0.3)';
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

    constructor(canvas) {
        this.#surface = new CanvasSurface(canvas, () => this.#draw());
        this.#draw();
    }

    // Draws `points` unless they are the ones shown already; true when they were new.
    // Only the rows the old and the new trace cover are redrawn: a quiet signal
    // repaints a thin band, not the whole scope.
    show(points) {
        if (this.#points && samePoints(this.#points, points)) return false;
        this.#points = points;
        const { context: g, width, height } = this.#surface;
        const band = this.#traceRows(height);
        const top = Math.min(band[0], this.#inked ? this.#inked[0] : band[0]);
        const bottom = Math.max(band[1], this.#inked ? this.#inked[1] : band[1]);
        g.save();
        g.beginPath();
        g.rect(0, top, width, bottom - top);
        g.clip();
        this.#paint(top, bottom);
        g.restore();
        this.#inked = band;
        return true;
    }

    #draw() {
        const { height } = this.#surface;
        this.#paint(0, height);
        this.#inked = this.#points ? this.#traceRows(height) : null;
    }

    #paint(top, bottom) {
        const { context: g, width, height, pixelRatio } = this.#surface;
        g.clearRect(0, top, width, bottom - top);
        this.#drawGrid(g, width, height, pixelRatio, top, bottom);
        if (this.#points) this.#drawTrace(g, width, height, pixelRatio);
    }

    #weight(pixelRatio) {
        return Math.max(1, editorScale()) * pixelRatio;
    }

    // Whole rows from above the highest to below the lowest point, with room for the
    // glow's width and its mitred corners.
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

    // The scan lines (one dark line every three pixels) and the grid, in the rows
    // from `top` to `bottom`.
    #drawGrid(g, width, height, pixelRatio, top, bottom) {
        const mid = height / 2;
        const line = Math.max(1, Math.round(pixelRatio));
        const period = 3 * line;
        g.fillStyle = kScanLineColour;
        for (let y = Math.floor(top / period) * period; y < bottom; y += period) g.fillRect(0, y, width, line);
        g.fillStyle = kGridColour;
        for (let i = 1; i < 8; ++i) g.fillRect(Math.round((i * width) / 8), 0, line, height);
        for (const level of [-0.5, 0.5]) g.fillRect(0, Math.round(mid - level * mid * kHeadroom), width, line);
        g.fillStyle = kAxisColour;
        g.fillRect(0, Math.round(mid), width, line);
    }

    #drawTrace(g, width, height, pixelRatio) {
        const points = this.#points;
        const mid = height / 2;
        const step = width / points.length;
        // Held samples repeat a point many times: each run of equal points is one
        // horizontal line, so the path (and its strokes) is only as long as the
        // signal's steps.
        let level = mid - points[0] * mid * kHeadroom;
        g.beginPath();
        g.moveTo(0, level);
        for (let k = 1; k < points.length; ++k) {
            const y = mid - points[k] * mid * kHeadroom;
            if (y === level) continue;
            g.lineTo(k * step, level);
            g.lineTo(k * step, y);
            level = y;
        }
        g.lineTo(width, level);
        const weight = this.#weight(pixelRatio);
        g.lineJoin = 'miter';
        g.strokeStyle = kGlowColour;
        g.lineWidth = kGlowWidth * weight;
        g.stroke();
        g.strokeStyle = kTraceColour;
        g.lineWidth = kTraceWidth * weight;
        g.stroke();
    }
}
