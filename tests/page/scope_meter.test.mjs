// The scope and the meter: a real snapshot drawn as its curve, the peak shown in
// dBFS with a hold that falls back, and the requests that feed them paced by
// animation frames. Time is Playwright's fake clock, moved by the tests.

import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { editorSuite } from './editor_suite.mjs';
import { scopeSnapshot, scopeSnapshotBytes } from './fixtures.mjs';

const openEditor = editorSuite();

async function connectedEditor() {
    const editor = await openEditor({ clock: true });
    await editor.connect();
    return editor;
}

function snapshotWithPeak(peak) {
    const bytes = Buffer.from(scopeSnapshotBytes());
    bytes.writeFloatLE(peak, 2048);
    return bytes;
}

// For the given canvas columns, the rows whose pixels have the trace's colour.
function traceRows(editor, columns) {
    return editor.page.evaluate((columns) => {
        const canvas = document.getElementById('scope');
        const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
        // The canvas is transparent over a dark well: weigh each colour by its alpha.
        const isTrace = (x, y) => {
            const i = (y * canvas.width + x) * 4;
            const [r, g, b] = [data[i], data[i + 1], data[i + 2]].map((c) => (c * data[i + 3]) / 255);
            return r > 200 && g > 130 && b < 120;
        };
        const rows = columns.map((x) => Array.from({ length: canvas.height }, (_, y) => y).filter((y) => isTrace(x, y)));
        return { width: canvas.width, height: canvas.height, rows };
    }, columns);
}

const kMinus = '\u2212';
const dbfs = (peak) => (20 * Math.log10(peak)).toFixed(1).replace('-', kMinus);
const readout = (editor) => editor.page.locator('#meter-readout').textContent();
const meterLevel = async (editor) => Number(await editor.page.locator('#meter').getAttribute('aria-valuenow'));

describe('the scope', () => {
    test('draws the snapshot as its curve, positive up, across the whole width', async () => {
        const editor = await connectedEditor();
        const { points } = scopeSnapshot();
        assert.ok(Math.max(...points) - Math.min(...points) > 0.2, 'the snapshot has a waveform to look at');
        await editor.sendData(2, scopeSnapshotBytes());

        const { width } = await traceRows(editor, []);
        const pointAt = (k) => Math.floor(((k + 0.5) * width) / 512);
        const inner = Array.from({ length: 510 }, (_, i) => i + 1);
        const { height, rows } = await traceRows(editor, inner.map(pointAt));
        const rowsOf = (k) => rows[k - 1];

        // Fit y = intercept + slope · v on points whose neighbours sit at nearly the
        // same height, where the staircase's risers cannot pull the reading.
        const flat = inner.filter((k) => Math.abs(points[k - 1] - points[k]) < 0.015 && Math.abs(points[k + 1] - points[k]) < 0.015);
        assert.ok(flat.length >= 20, `only ${flat.length} flat points`);
        const samples = flat.map((k) => {
            assert.ok(rowsOf(k).length > 0, `no trace for point ${k}`);
            return { value: points[k], row: rowsOf(k).reduce((a, b) => a + b, 0) / rowsOf(k).length };
        });
        const n = samples.length;
        const mv = samples.reduce((a, s) => a + s.value, 0) / n;
        const mr = samples.reduce((a, s) => a + s.row, 0) / n;
        const slope =
            samples.reduce((a, s) => a + (s.value - mv) * (s.row - mr), 0) / samples.reduce((a, s) => a + (s.value - mv) ** 2, 0);
        const intercept = mr - slope * mv;
        assert.ok(Math.abs(intercept - (height - 1) / 2) < 1.5, `zero is drawn at row ${intercept} of ${height}`);
        assert.ok(slope < -0.8 * (height / 2) && slope > -(height / 2), `full scale spans ${-slope} of ${height / 2} rows`);

        // Every point, flat or not: its own height is drawn, and nothing strays beyond
        // the heights of the point and its neighbours.
        const rowFor = (v) => intercept + slope * v;
        for (const k of inner) {
            const lit = rowsOf(k);
            const here = rowFor(points[k]);
            const around = [points[k - 1], points[k], points[k + 1]].map(rowFor);
            assert.ok(lit.some((y) => Math.abs(y - here) < 2), `point ${k} (${points[k]}) is not drawn at row ${here}: ${lit}`);
            assert.ok(lit.every((y) => y > Math.min(...around) - 3 && y < Math.max(...around) + 3), `point ${k} strays: ${lit} around ${around.map((y) => y.toFixed(1))}`);
        }
    });

    test('a new snapshot replaces the old curve', async () => {
        const editor = await connectedEditor();
        await editor.sendData(2, scopeSnapshotBytes());
        await editor.sendData(2, Buffer.alloc(2052));
        const { width, height } = await traceRows(editor, []);
        const columns = Array.from({ length: 32 }, (_, i) => Math.floor(((i + 0.5) * width) / 32));
        const { rows } = await traceRows(editor, columns);
        for (const [i, column] of rows.entries()) {
            assert.ok(column.length > 0 && column.every((y) => Math.abs(y - (height - 1) / 2) < 3), `column ${columns[i]}: ${column}`);
        }
    });
});

describe('the meter', () => {
    test('shows the peak in dBFS, holds it for a moment, then falls back', async () => {
        const editor = await connectedEditor();
        const { peak } = scopeSnapshot();
        assert.ok(peak > 0.001 && peak <= 1, `the snapshot's peak ${peak} is on the meter`);
        await editor.sendData(2, scopeSnapshotBytes());
        assert.equal(await readout(editor), dbfs(peak));
        assert.equal(await meterLevel(editor), Number((20 * Math.log10(peak)).toFixed(1)));
        assert.equal(await editor.page.locator('#meter').getAttribute('aria-valuetext'), `${dbfs(peak)} dBFS, peak ${dbfs(peak)} dBFS`);

        await editor.sendData(2, snapshotWithPeak(peak / 2));
        assert.equal(await readout(editor), dbfs(peak), 'a lower peak leaves the hold where it is');

        await editor.page.clock.runFor(1000);
        assert.equal(await readout(editor), dbfs(peak), 'the hold stays for a moment');
        assert.ok((await meterLevel(editor)) < 20 * Math.log10(peak) - 10, 'the level itself falls back at once');

        await editor.page.clock.runFor(1500);
        const falling = await readout(editor);
        assert.notEqual(falling, dbfs(peak));
        assert.ok(Number(falling.replace(kMinus, '-')) < 20 * Math.log10(peak), `the hold falls: ${falling}`);

        await editor.page.clock.runFor(5000);
        assert.equal(await readout(editor), `${kMinus}\u221e`);
        assert.equal(await meterLevel(editor), -60);
    });

    test('a silent snapshot shows nothing, a louder peak takes over the hold', async () => {
        const editor = await connectedEditor();
        await editor.sendData(2, snapshotWithPeak(0));
        assert.equal(await readout(editor), `${kMinus}\u221e`);
        await editor.sendData(2, snapshotWithPeak(0.25));
        assert.equal(await readout(editor), `${kMinus}12.0`);
        await editor.sendData(2, snapshotWithPeak(1));
        assert.equal(await readout(editor), '0.0');
        assert.equal(await meterLevel(editor), 0);
    });
});

describe('scope requests', () => {
    const kRequest = { msg: 'SAMFUI', msgTag: 1, ctrlTag: -1 };

    test('start with the plug-in and keep one in flight, one per frame at most', async () => {
        const editor = await openEditor({ clock: true });
        await editor.page.clock.runFor(1000);
        assert.deepEqual(await editor.scopeRequests(), [], 'nothing is asked before the plug-in has spoken');

        await editor.connect();
        await editor.page.clock.runFor(50);
        assert.deepEqual(await editor.scopeRequests(), [kRequest]);
        await editor.page.clock.runFor(200);
        assert.equal((await editor.scopeRequests()).length, 1, 'no second request while the first is unanswered');

        await editor.sendData(2, scopeSnapshotBytes());
        assert.equal((await editor.scopeRequests()).length, 1, 'the next request waits for the next frame');
        await editor.page.clock.runFor(20);
        assert.equal((await editor.scopeRequests()).length, 2);
    });

    test('recover when a reply never comes', async () => {
        const editor = await connectedEditor();
        await editor.page.clock.runFor(50);
        assert.equal((await editor.scopeRequests()).length, 1);
        await editor.page.clock.runFor(600);
        assert.equal((await editor.scopeRequests()).length, 2, 'a lost reply is asked for again');
        await editor.page.clock.runFor(600);
        assert.equal((await editor.scopeRequests()).length, 3);
    });

    test('pause while the page is hidden', async () => {
        const editor = await connectedEditor();
        const setVisibility = (state) =>
            editor.page.evaluate((state) => {
                Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => state });
                Object.defineProperty(document, 'hidden', { configurable: true, get: () => state === 'hidden' });
                document.dispatchEvent(new Event('visibilitychange'));
            }, state);
        await editor.page.clock.runFor(50);
        await setVisibility('hidden');
        await editor.sendData(2, scopeSnapshotBytes());
        const before = (await editor.scopeRequests()).length;
        await editor.page.clock.runFor(3000);
        assert.equal((await editor.scopeRequests()).length, before, 'no requests while hidden');

        await setVisibility('visible');
        await editor.page.clock.runFor(20);
        assert.equal((await editor.scopeRequests()).length, before + 1, 'requests resume when shown again');
    });
});

// Counts what the page draws on its two canvases and the animation frames it asks for.
function countDrawing() {
    window.__drawn = { scope: 0, meter: 0, frames: 0 };
    const proto = CanvasRenderingContext2D.prototype;
    for (const name of ['clearRect', 'fillRect', 'stroke', 'fill', 'drawImage', 'putImageData']) {
        const original = proto[name];
        proto[name] = function (...args) {
            if (this.canvas.id === 'scope') ++window.__drawn.scope;
            else if (this.canvas.id === 'meter-bar') ++window.__drawn.meter;
            return original.apply(this, args);
        };
    }
    const requestFrame = window.requestAnimationFrame;
    window.requestAnimationFrame = (callback) => {
        ++window.__drawn.frames;
        return requestFrame(callback);
    };
}

describe('an editor at rest', () => {
    const silence = () => Buffer.alloc(2052);
    const drawn = (editor) => editor.page.evaluate(() => ({ ...window.__drawn }));

    // Moves the clock for `ms` in small steps, answering every new scope request with
    // the snapshot `reply()` gives, as the plug-in does. The number of requests made.
    async function answerRequests(editor, ms, reply) {
        let answered = (await editor.scopeRequests()).length;
        const start = answered;
        for (let t = 0; t < ms; t += 10) {
            await editor.page.clock.runFor(10);
            const asked = (await editor.scopeRequests()).length;
            for (; answered < asked; ++answered) await editor.sendData(2, reply());
        }
        return answered - start;
    }

    test('draws nothing and asks only now and then while the output is silent', async () => {
        const editor = await openEditor({ clock: true, instruments: [countDrawing] });
        await editor.connect();
        // The first silent snapshot is drawn; then the meter falls to its floor.
        await answerRequests(editor, 8000, silence);
        const settled = await drawn(editor);

        const requests = await answerRequests(editor, 4000, silence);
        assert.deepEqual(await drawn(editor), settled, 'unchanged silence draws nothing and asks for no frame');
        assert.ok(requests >= 3 && requests <= 5, `${requests} scope requests in 4 s of settled silence`);
    });

    test('keeps asking four times a second for the first seconds of silence', async () => {
        const editor = await openEditor({ clock: true });
        await editor.connect();
        await answerRequests(editor, 500, () => scopeSnapshotBytes());
        const early = await answerRequests(editor, 2000, silence);
        const later = await answerRequests(editor, 4000, silence);
        assert.ok(early >= 6 && early <= 10, `${early} scope requests in the first 2 s of silence`);
        assert.ok(later >= 3 && later <= 6, `${later} scope requests in the 4 s after`);
    });

    test('draws again, at the moving pace, as soon as sound returns', async () => {
        const editor = await openEditor({ clock: true, instruments: [countDrawing] });
        await editor.connect();
        await answerRequests(editor, 8000, silence);
        const settled = await drawn(editor);

        // Sound returns: the next reply holds a waveform and a peak.
        let sound = false;
        const requests = await answerRequests(editor, 2000, () => {
            sound = true;
            return scopeSnapshotBytes();
        });
        assert.ok(sound, 'the page kept asking while it was silent');
        const now = await drawn(editor);
        assert.ok(now.scope > settled.scope, 'the new waveform is drawn');
        assert.ok(now.meter > settled.meter, 'the meter shows the new peak');
        assert.notEqual(await readout(editor), `${kMinus}\u221e`);
        // Noticed at the next settled request, a second at most; then the same snapshot
        // again and again draws the scope once, yet the peaks keep the requests at the
        // moving pace.
        assert.ok(requests >= 20, `only ${requests} requests in the 2 s after sound returned`);
    });

    test('the meter draws only the segments whose look changed', async () => {
        const editor = await openEditor({ clock: true, instruments: [countDrawing] });
        await editor.connect();
        const meterPixels = () =>
            editor.page.evaluate(() => {
                const canvas = document.getElementById('meter-bar');
                return Array.from(canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data);
            });
        await editor.sendData(2, snapshotWithPeak(0.45));
        const first = await drawn(editor);
        // -6.9 dB to -6.7 dB: a new reading, the same segments lit and held.
        await editor.sendData(2, snapshotWithPeak(0.46));
        assert.equal(await readout(editor), `${kMinus}6.7`);
        assert.equal((await drawn(editor)).meter, first.meter, 'a reading within the same segments draws nothing');
        // A quarter of a second later the level has fallen 6 dB on its own, the reading
        // tick by tick: three segments went dark, the hold stayed.
        await editor.page.clock.runFor(250);
        assert.ok(Number((await editor.page.locator('#meter').getAttribute('aria-valuenow'))) < -12);
        const ops = (await drawn(editor)).meter - first.meter;
        assert.ok(ops > 0 && ops <= 8, `${ops} drawing calls for three segments`);

        // What the partial drawing left is what a whole drawing of the same reading shows.
        const partial = await meterPixels();
        const { width, height } = editor.page.viewportSize();
        await editor.page.setViewportSize({ width: width - 40, height });
        await editor.page.setViewportSize({ width, height });
        await editor.page.waitForFunction(() => document.getElementById('meter-bar').width > 0);
        assert.deepEqual(await meterPixels(), partial);
    });

    test('the meter comes to rest after the sound stops', async () => {
        const editor = await openEditor({ clock: true, instruments: [countDrawing] });
        await editor.connect();
        await answerRequests(editor, 500, () => scopeSnapshotBytes());
        await answerRequests(editor, 10000, silence);
        assert.equal(await readout(editor), `${kMinus}\u221e`);
        const rested = await drawn(editor);
        await answerRequests(editor, 3000, silence);
        assert.deepEqual(await drawn(editor), rested, 'a meter at its floor is not redrawn');
    });
});
