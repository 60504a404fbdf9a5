// The editor at its default, smallest and largest size: screenshots kept as test
// artefacts, every part inside the window, nothing overlapping, no text cut off and
// none too small to read.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import {
    kEditorHeight,
    kEditorMaxHeight,
    kEditorMaxWidth,
    kEditorMinHeight,
    kEditorMinWidth,
    kEditorWidth,
} from '../../web/js/editor_size.js';
import { editorSuite } from './editor_suite.mjs';
import { scopeSnapshotBytes } from './fixtures.mjs';

const openEditor = editorSuite();
const artefacts = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'test-artifacts', 'page');

const kSizes = [
    [kEditorWidth, kEditorHeight],
    [kEditorMinWidth, kEditorMinHeight],
    [kEditorMaxWidth, kEditorMaxHeight],
];
const kSmallestText = 10;

// Boxes, clipping and font sizes of the page's parts, measured in the page.
const measure = (smallest) => {
    const box = (e) => {
        const r = e.getBoundingClientRect();
        return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
    };
    const named = (selector) => [...document.querySelectorAll(selector)].map((e) => ({ name: selector, ...box(e) }));
    const params = [...document.querySelectorAll('.param')].map((param) => ({
        ...box(param),
        name: `param ${param.dataset.index}`,
        parts: ['.param-name', '.knob', '.param-value', '.param-meaning'].map((s) => ({ name: s, ...box(param.querySelector(s)) })),
    }));
    const textElements = [...document.querySelectorAll('.brand, button, .param-name, .param-value, .param-meaning, .meter-readout, .meter-unit')];
    const clipped = textElements
        .filter((e) => e.scrollWidth > e.clientWidth + 0.5 || e.scrollHeight > e.clientHeight + 0.5)
        .map((e) => `${e.className || e.id}: "${e.textContent}" needs ${e.scrollWidth}×${e.scrollHeight}, has ${e.clientWidth}×${e.clientHeight}`);
    const visibleText = [...document.querySelectorAll('body *')].filter(
        (e) => e.checkVisibility() && [...e.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && n.textContent.trim() !== ''),
    );
    const smallText = visibleText
        .map((e) => ({ text: e.textContent.trim().slice(0, 30), size: parseFloat(getComputedStyle(e).fontSize) }))
        .filter((t) => t.size < smallest);
    return {
        viewport: { width: innerWidth, height: innerHeight },
        top: [...named('.brand'), ...named('#export-settings'), ...named('#import-settings')],
        regions: [...named('.topbar'), ...named('#status'), ...named('.scope-frame'), ...named('#meter'), ...params],
        params,
        clipped,
        smallText,
    };
};

const overlaps = (a, b) => a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5;

const inside = (a, b) => a.left >= b.left - 0.5 && a.top >= b.top - 0.5 && a.right <= b.right + 0.5 && a.bottom <= b.bottom + 0.5;

function assertApart(boxes, where) {
    for (const [i, a] of boxes.entries()) {
        for (const b of boxes.slice(i + 1)) assert.ok(!overlaps(a, b), `${where}: ${a.name} overlaps ${b.name}`);
    }
}

for (const [width, height] of kSizes) {
    test(`at ${width} × ${height} everything fits, apart and legible`, async () => {
        const editor = await openEditor({ width, height, clock: true });
        await editor.connect();
        await editor.sendData(2, scopeSnapshotBytes());
        await editor.sendData(3, Buffer.from(`/home/someone/${'a-rather-long-folder-name/'.repeat(8)}cranzel-settings.json`));
        await editor.page.evaluate(() => document.fonts.ready);

        await mkdir(artefacts, { recursive: true });
        await editor.page.screenshot({ path: path.join(artefacts, `editor-${width}x${height}.png`) });

        const m = await editor.page.evaluate(measure, kSmallestText);
        assert.deepEqual(m.viewport, { width, height });
        assert.equal(m.params.length, 5);
        const window = { left: 0, top: 0, right: width, bottom: height };
        for (const b of [...m.top, ...m.regions, ...m.params.flatMap((p) => p.parts)]) {
            assert.ok(inside(b, window), `${b.name} leaves the window: ${JSON.stringify(b)}`);
        }
        assertApart(m.top, 'title bar');
        assertApart(m.regions, 'editor');
        for (const param of m.params) {
            assertApart(param.parts, param.name);
            for (const part of param.parts) assert.ok(inside(part, param), `${param.name}: ${part.name} leaves its panel`);
            const knob = param.parts.find((p) => p.name === '.knob');
            assert.ok(knob.right - knob.left >= 24 && knob.bottom - knob.top >= 24, `${param.name}: the knob is too small to handle`);
        }
        assert.deepEqual(m.clipped, [], 'text cut off');
        assert.deepEqual(m.smallText, [], `text smaller than ${kSmallestText} px`);
    });
}
