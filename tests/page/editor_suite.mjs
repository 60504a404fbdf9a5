// One browser per test file, one fresh editor page per test; after each test the
// page must have raised no script error, logged no console error and asked for
// nothing outside its own files.

import { after, afterEach, before } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openEditor } from './editor_harness.mjs';

export function editorSuite() {
    let browser;
    const opened = [];
    before(async () => {
        browser = await launchBrowser();
    });
    afterEach(async () => {
        for (const editor of opened.splice(0)) {
            await editor.close();
            assert.deepEqual(editor.problems, [], 'problems in the page');
        }
    });
    after(() => browser?.close());

    return async (options) => {
        const editor = await openEditor(browser, options);
        opened.push(editor);
        return editor;
    };
}

// Close enough for values that went through a few additions of hundredths.
export function assertNear(actual, expected, message) {
    assert.ok(Math.abs(actual - expected) < 1e-9, `${message ?? ''} ${actual} is not ${expected}`);
}
