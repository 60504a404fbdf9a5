// The scope draws its trace with a rasteriser of its own: for the same snapshot the
// picture must be, to the eye, the one the browser's own stroking of the staircase
// gives, as the scope drew it before. The reference below draws it that way (scan
// lines, grid, then the glow and the trace stroked with mitred corners) on a canvas
// of the scope's size, and both are compared as a user sees them, over the dark well.

import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { editorSuite } from './editor_suite.mjs';
import { scopeSnapshotBytes } from './fixtures.mjs';
import { kEditorHeight, kEditorWidth } from '../../web/js/editor_size.js';

const openEditor = editorSuite();

function snapshotOf(pointAt) {
    const bytes = Buffer.alloc(2052);
    for (let k = 0; k < 512; ++k) bytes.writeFloatLE(pointAt(k), k * 4);
    return bytes;
}

const kInputs = [
    ['the plug-in output of the fixtures', () => scopeSnapshotBytes()],
    ['a held square at full scale', () => snapshotOf((k) => (Math.floor(k / 40) % 2 ? 1 : -1))],
    ['a fast tone with a step every point', () => snapshotOf((k) => 0.8 * Math.sin(k * 0.61))],
    ['a flat line', () => snapshotOf(() => 0.3)],
    ['a signal beyond full scale', () => snapshotOf((k) => 1.4 * Math.sin(k * 0.05))],
];

// In the page: the reference drawn beside the scope's own picture, both seen over the
// well: the largest difference of any channel, how much light the trace and glow add
// to the grid in the reference, how much more (or less) the scope's adds, and what
// the two disagree on, as a share of that light.
function comparePictures({ points: values, editorWidth, editorHeight }) {
    const scope = document.getElementById('scope');
    const { width, height } = scope;
    const style = getComputedStyle(document.documentElement);
    const colour = (name) => style.getPropertyValue(name).trim();
    const reference = document.createElement('canvas');
    reference.width = width;
    reference.height = height;
    const g = reference.getContext('2d');

    const ratio = window.devicePixelRatio || 1;
    const weight = Math.max(1, Math.min(window.innerWidth / editorWidth, window.innerHeight / editorHeight)) * ratio;
    const mid = height / 2;
    const line = Math.max(1, Math.round(ratio));
    g.fillStyle = colour('--scope-scan-line');
    for (let y = 0; y < height; y += 3 * line) g.fillRect(0, y, width, line);
    g.fillStyle = colour('--scope-grid');
    for (let i = 1; i < 8; ++i) g.fillRect(Math.round((i * width) / 8), 0, line, height);
    for (const level of [-0.5, 0.5]) g.fillRect(0, Math.round(mid - level * mid * 0.9), width, line);
    g.fillStyle = colour('--scope-axis');
    g.fillRect(0, Math.round(mid), width, line);
    const grid = g.getImageData(0, 0, width, height).data;

    const points = Float32Array.from(values);
    const step = width / points.length;
    let level = mid - points[0] * mid * 0.9;
    g.beginPath();
    g.moveTo(0, level);
    for (let k = 1; k < points.length; ++k) {
        const y = mid - points[k] * mid * 0.9;
        if (y === level) continue;
        g.lineTo(k * step, level);
        g.lineTo(k * step, y);
        level = y;
    }
    g.lineTo(width, level);
    g.lineJoin = 'miter';
    g.strokeStyle = colour('--scope-glow');
    g.lineWidth = 5 * weight;
    g.stroke();
    g.strokeStyle = colour('--scope-trace');
    g.lineWidth = 1.5 * weight;
    g.stroke();

    const well = [10, 11, 10];
    const seen = (data) => {
        const rgb = new Float32Array(width * height * 3);
        for (let i = 0, p = 0; i < data.length; i += 4)
            for (let c = 0; c < 3; ++c, ++p) rgb[p] = data[i + c] * (data[i + 3] / 255) + well[c] * (1 - data[i + 3] / 255);
        return rgb;
    };
    const shown = seen(scope.getContext('2d').getImageData(0, 0, width, height).data);
    const drawn = seen(g.getImageData(0, 0, width, height).data);
    const under = seen(grid);
    let largest = 0;
    let light = 0;
    let added = 0;
    let disagreement = 0;
    for (let p = 0; p < shown.length; ++p) {
        largest = Math.max(largest, Math.abs(shown[p] - drawn[p]));
        light += Math.abs(drawn[p] - under[p]);
        added += Math.abs(shown[p] - under[p]);
        disagreement += Math.abs(shown[p] - drawn[p]);
    }
    return { largest, light, brighter: added / light - 1, disagreement: disagreement / light };
}

describe('the scope picture', () => {
    for (const [size, width, height] of [
        ['at the default size', kEditorWidth, kEditorHeight],
        ['at twice the default size', 2 * kEditorWidth, 2 * kEditorHeight],
    ]) {
        for (const [name, input] of kInputs) {
            test(`${name}, ${size}, is the stroked staircase to the eye`, async () => {
                const editor = await openEditor({ width, height });
                await editor.connect();
                const bytes = input();
                await editor.sendData(2, bytes);
                const points = Array.from({ length: 512 }, (_, k) => bytes.readFloatLE(k * 4));
                const { largest, light, brighter, disagreement } = await editor.page.evaluate(comparePictures, {
                    points,
                    editorWidth: kEditorWidth,
                    editorHeight: kEditorHeight,
                });
                assert.ok(light > 0, 'the reference shows a trace');
                // The browser places the edges of a stroke on a grid of quarter pixels, the
                // scope exactly: no pixel may differ by more than an eighth of the trace's
                // contrast over the well, and the light added must be the same. A trace off
                // by half a pixel, or a glow or trace of another width, colour or opacity,
                // fails one of the three.
                assert.ok(largest <= 32, `a pixel differs by ${largest.toFixed(1)} levels`);
                assert.ok(Math.abs(brighter) <= 0.02, `the scope adds ${(100 * brighter).toFixed(1)} % more light`);
                assert.ok(disagreement <= 0.2, `the pictures disagree on ${(100 * disagreement).toFixed(1)} % of the light`);
            });
        }
    }
});
