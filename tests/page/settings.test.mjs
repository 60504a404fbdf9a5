// Exporting the settings as a JSON download, the plug-in's answer with the saved
// path, importing such a file, and refusing files that are not one.

import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { assertNear, editorSuite } from './editor_suite.mjs';

const openEditor = editorSuite();
const kValues = [0.1, 0.25, 0.333333, 0.8, 0.95];
const kTexts = ['10.00 %', '25.00 %', '33.33 %', '80.00 %', '95.0 %'];
const kDefaultTexts = ['50.00 %', '50.00 %', '0.00 %', '50.00 %', '100.0 %'];

// Records the type of every object URL the page makes: the type its download gets.
const recordObjectUrlTypes = () => {
    window.__objectUrlTypes = [];
    const create = URL.createObjectURL;
    URL.createObjectURL = (object) => {
        window.__objectUrlTypes.push(object.type);
        return create.call(URL, object);
    };
};

async function connectedEditor(values) {
    const editor = await openEditor({ instruments: [recordObjectUrlTypes] });
    await editor.connect(values);
    await editor.clearMessages();
    return editor;
}

async function exportSettings(editor) {
    const [download] = await Promise.all([editor.page.waitForEvent('download'), editor.page.click('#export-settings')]);
    return { name: download.suggestedFilename(), path: await download.path() };
}

async function importFile(editor, file) {
    const [chooser] = await Promise.all([editor.page.waitForEvent('filechooser'), editor.page.click('#import-settings')]);
    await chooser.setFiles(file);
}

const status = (editor) => editor.page.locator('#status');
const valueTexts = (editor) => Promise.all([0, 1, 2, 3, 4].map((i) => editor.valueText(i)));

describe('export', () => {
    test('downloads the five values as a JSON file', async () => {
        const editor = await connectedEditor(kValues);
        const file = await exportSettings(editor);
        assert.equal(file.name, 'cranzel-settings.json');
        assert.deepEqual(await editor.page.evaluate(() => window.__objectUrlTypes), ['application/json']);
        const settings = JSON.parse(await readFile(file.path, 'utf8'));
        assert.deepEqual(
            settings.parameters.map((p) => [p.index, p.name]),
            [
                [0, 'Resolution'],
                [1, 'Downsample'],
                [2, 'Gate Rate'],
                [3, 'Mix'],
                [4, 'Volume'],
            ],
        );
        for (const [i, p] of settings.parameters.entries()) {
            assert.equal(p.normalized, kValues[i]);
            assertNear(p.value, 100 * kValues[i], p.name);
        }
        assert.deepEqual(await editor.paramMessages(), [], 'exporting changes nothing');
    });

    test("shows where the plug-in saved the file, or that saving failed", async () => {
        const editor = await connectedEditor();
        await exportSettings(editor);
        const saved = '/home/jürgen/Música/cranzel-settings.json';
        await editor.sendData(3, Buffer.from(saved, 'utf8'));
        assert.equal(await status(editor).textContent(), `Settings saved to ${saved}`);
        assert.equal(await status(editor).getAttribute('class'), 'status');

        await editor.run("SAMFD(3, 0, '')");
        assert.equal(await status(editor).textContent(), 'Saving the settings failed.');
        assert.equal(await status(editor).getAttribute('class'), 'status is-error');
    });
});

describe('import', () => {
    test('applies every value of an exported file, each in a gesture', async () => {
        const editor = await connectedEditor(kValues);
        const file = await exportSettings(editor);
        for (const [index, value] of [0.5, 0.5, 0, 0.5, 1].entries()) await editor.setValue(index, value);
        assert.deepEqual(await valueTexts(editor), kDefaultTexts);

        await importFile(editor, { name: file.name, mimeType: 'application/json', buffer: await readFile(file.path) });
        await editor.page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Settings imported'));
        const messages = await editor.paramMessages();
        assert.deepEqual(
            messages.map((m) => [m.msg, m.paramIdx]),
            [0, 1, 2, 3, 4].flatMap((i) => [
                ['BPCFUI', i],
                ['SPVFUI', i],
                ['EPCFUI', i],
            ]),
        );
        assert.deepEqual(messages.filter((m) => m.msg === 'SPVFUI').map((m) => m.value), kValues);
        assert.deepEqual(await valueTexts(editor), kTexts);
        assert.equal(await status(editor).textContent(), 'Settings imported from \u201ccranzel-settings.json\u201d.');
    });

    test('a file that is not a settings file gets a message and changes nothing', async () => {
        const editor = await connectedEditor(kValues);
        const exported = JSON.parse(await readFile((await exportSettings(editor)).path, 'utf8'));
        const json = (object) => Buffer.from(JSON.stringify(object));
        const cases = [
            ['notes.txt', Buffer.from('turn the mix up'), 'it is not JSON'],
            ['empty.json', Buffer.alloc(0), 'it is not JSON'],
            ['list.json', json([1, 2, 3]), 'it is not a CRANZEL settings file'],
            ['partial.json', json({ ...exported, parameters: exported.parameters.slice(0, 4) }), 'it has no value for "Volume"'],
            [
                'loud.json',
                json({ ...exported, parameters: exported.parameters.map((p) => (p.name === 'Mix' ? { ...p, normalized: 80 } : p)) }),
                '"Mix" has no normalized value between 0 and 1',
            ],
            ['huge.json', Buffer.alloc(100 * 1024, 0x20), 'it is too large to be a settings file'],
        ];
        for (const [name, buffer, reason] of cases) {
            await editor.clearMessages();
            await importFile(editor, { name, mimeType: 'application/json', buffer });
            await editor.page.waitForFunction((name) => document.getElementById('status').textContent.includes(name), name);
            assert.equal(await status(editor).textContent(), `\u201c${name}\u201d was not imported: ${reason}. Nothing was changed.`);
            assert.equal(await status(editor).getAttribute('class'), 'status is-error');
            assert.deepEqual(await editor.paramMessages(), [], name);
            assert.deepEqual(await valueTexts(editor), kTexts, name);
        }
    });
});

test('the settings buttons wait for the plug-in', async () => {
    const editor = await openEditor();
    assert.equal(await editor.page.locator('#export-settings').isDisabled(), true);
    assert.equal(await editor.page.locator('#import-settings').isDisabled(), true);
    await editor.connect();
    assert.equal(await editor.page.locator('#export-settings').isDisabled(), false);
    assert.equal(await editor.page.locator('#import-settings').isDisabled(), false);
});
