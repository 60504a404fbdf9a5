// The page functions the plug-in calls: calls of the wrong form, unknown tags and
// damaged payloads are dropped without a script error and change nothing, and the
// controls are whatever the latest description says.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { base64, percentF } from './editor_harness.mjs';
import { editorSuite } from './editor_suite.mjs';
import { paramDescriptionText, scopeSnapshotBytes } from './fixtures.mjs';

const openEditor = editorSuite();
const kValues = [0.1, 0.25, 0.333333, 0.8, 0.95];

const samfd = (tag, bytes) => `SAMFD(${tag}, ${base64(bytes).length + 1}, '${base64(bytes)}')`;

// Everything on the page the plug-in could have changed (the scope as a hash of its pixels).
const pageState = (editor) =>
    editor.page.evaluate(() => ({
        controls: [...document.querySelectorAll('.param')].map((e) => e.textContent),
        sliders: [...document.querySelectorAll('[role="slider"]')].map((e) => e.getAttribute('aria-valuetext')),
        scope: [...document.getElementById('scope').toDataURL()].reduce((h, c) => Math.imul(h ^ c.charCodeAt(0), 16777619) >>> 0, 2166136261),
        meter: document.getElementById('meter').getAttribute('aria-valuetext'),
        status: document.getElementById('status').textContent,
    }));

test('malformed calls and unknown tags change nothing and raise no error', async () => {
    // The clock stands still, so the meter cannot fall back while the calls run.
    const editor = await openEditor({ clock: true });
    await editor.connect(kValues);
    await editor.sendData(2, scopeSnapshotBytes());
    await editor.sendData(3, Buffer.from('/tmp/cranzel-settings.json'));
    await editor.clearMessages();
    const before = await pageState(editor);

    const description = Buffer.from(paramDescriptionText());
    const snapshotWithNaN = Buffer.from(scopeSnapshotBytes());
    snapshotWithNaN.writeFloatLE(Number.NaN, 100);
    const calls = [
        "SAMFD(7, 5, 'YWJj')",
        "SAMFD(-2, 5, 'YWJj')",
        "SAMFD(-1, 5, 'YWJj')",
        samfd(-1, Buffer.from('{"id":"params","params":[{"id":0,"min":0,"max":1,"default":0}]}')),
        samfd(-1, Buffer.from('{"id":"params","params":[]}')),
        `SAMFD(-1, 99, '${base64(description)}')`,
        "SAMFD(-1, 5, 'Y WJ')",
        "SAMFD(2, 5, 'YWJj')",
        samfd(2, snapshotWithNaN),
        samfd(2, Buffer.alloc(2056)),
        `SAMFD(2, 2737, '${base64(scopeSnapshotBytes()).slice(0, 2000)}')`,
        "SAMFD(3, 0, 'YWJj')",
        "SAMFD(3, 5, '')",
        'SAMFD(2)',
        'SAMFD()',
        "SAMFD('2', 5, 'YWJj')",
        'SAMFD(1.5, 0, "")',
        'SPVFD(9, 0.500000)',
        'SPVFD(-1, 0.500000)',
        'SPVFD(0)',
        'SPVFD(0, NaN)',
        "SPVFD('0', 0.5)",
        'SPVFD(0.5, 0.5)',
        'SCVFD(1, 0.500000)',
        "SCMFD(1, 2, 3, 'YWJj')",
        "SCMFD(1, 2, 0, '')",
        'SMMFD(144, 60, 100)',
    ];
    for (const call of calls) await editor.run(call);

    assert.deepEqual(await pageState(editor), before);
    assert.deepEqual(await editor.paramMessages(), []);
});

test("calls made before the page's modules have run are kept and replayed", async () => {
    let release;
    const held = new Promise((resolve) => {
        release = resolve;
    });
    const editor = await openEditor({
        beforeServe: (pathname) => (pathname === '/js/main.js' ? held : undefined),
        waitUntil: 'commit',
    });
    await editor.page.waitForFunction(() => typeof window.SAMFD === 'function');
    await editor.connect(kValues);
    await editor.sendData(3, Buffer.from('/tmp/cranzel-settings.json'));
    assert.equal(await editor.page.getByRole('slider').count(), 0, 'the modules are still held back');

    release();
    await editor.page.waitForFunction(() => document.querySelectorAll('[role="slider"]').length === 5);
    assert.deepEqual(
        await Promise.all([0, 1, 2, 3, 4].map((i) => editor.valueText(i))),
        ['10.00 %', '25.00 %', '33.33 %', '80.00 %', '95.0 %'],
    );
    assert.equal(await editor.page.locator('#status').textContent(), 'Settings saved to /tmp/cranzel-settings.json');
});

test('values beyond [0, 1] are shown at the end of the range', async () => {
    const editor = await openEditor();
    await editor.connect();
    await editor.run('SPVFD(3, 1.500000)');
    assert.equal(await editor.valueText(3), '100.00 %');
    await editor.run('SPVFD(3, -0.200000)');
    assert.equal(await editor.valueText(3), '0.00 %');
});

test('the page waits for a description, and each new one rebuilds the controls', async () => {
    const editor = await openEditor();
    assert.equal(await editor.page.locator('.waiting').textContent(), 'Waiting for the plug-in\u2026');
    await editor.run(`SPVFD(0, ${percentF(0.3)})`);
    assert.equal(await editor.page.getByRole('slider').count(), 0);

    const other = {
        id: 'params',
        params: [
            { default: 0.0, display_type: 0, id: 1, max: 12.0, min: -12.0, name: 'Tilt', rate: 'control', type: 'float' },
            { default: 50.0, display_type: 0, id: 0, max: 100.0, min: 0.0, name: 'Mix', rate: 'control', type: 'float' },
        ],
    };
    await editor.run(samfd(-1, Buffer.from(JSON.stringify(other))));
    const names = () => editor.page.locator('.param-name').allTextContents();
    assert.deepEqual(await names(), ['Mix', 'Tilt']);
    assert.deepEqual([await editor.valueText(0), await editor.valueText(1)], ['50.00 %', '0.00']);
    await editor.run(`SPVFD(1, ${percentF(0.75)})`);
    assert.equal(await editor.valueText(1), '6.00');

    await editor.connect();
    assert.deepEqual(await names(), ['Resolution', 'Downsample', 'Gate Rate', 'Mix', 'Volume']);
    assert.equal(await editor.page.locator('.waiting').count(), 0);
});
