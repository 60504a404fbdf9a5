// The waveform scope: the snapshot's points as a sample-and-hold staircase across
// the whole width, full scale (±1) just inside the top and bottom, over a faint grid.

import { CanvasSurface } from './canvas_surface.js';
import { editorScale } from './editor_scale.js';

const kHeadroom = 0.9; // full scale reaches 90 % of the half height
const kTraceColour = '#ffb23e';
const kGlowColour = 'rgba(255, 140, 40, 0.22)';
const kGridColour = 'rgba(90, 200, 180, 0.13)';
const kAxisColour = 'rgba(90, 200, 180, 0.3)';

export class ScopeView {
    #surface;
    #points = null;

    constructor(canvas) {
        this.#surface = new CanvasSurface(canvas, () => this.#draw());
        this.#draw();
    }

    show(points) {
        this.#points = points;
        this.#draw();
    }

    #draw() {
        const { context: g, width, height, pixelRatio } = this.#surface;
        g.clearRect(0, 0, width, height);
        this.#drawGrid(g, width, height, pixelRatio);
        if (this.#points) this.#drawTrace(g, width, height, pixelRatio);
    }

    #drawGrid(g, width, height, pixelRatio) {
        const mid = height / 2;
        const line = Math.max(1, Math.round(pixelRatio));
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
        g.beginPath();
        g.moveTo(0, mid - points[0] * mid * kHeadroom);
        for (let k = 0; k < points.length; ++k) {
            const y = mid - points[k] * mid * kHeadroom;
            g.lineTo(k * step, y);
            g.lineTo((k + 1) * step, y);
        }
        const weight = Math.max(1, editorScale()) * pixelRatio;
        g.lineJoin = 'miter';
        g.strokeStyle = kGlowColour;
        g.lineWidth = 5 * weight;
        g.stroke();
        g.strokeStyle = kTraceColour;
        g.lineWidth = 1.5 * weight;
        g.stroke();
    }
}
