// The palette has one home, the custom properties of styles/theme.css: the canvas
// drawing names them through palette.js and writes no colours of its own. Checked on
// the source texts, without a browser.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';

const webJs = new URL('../../web/js/', import.meta.url);
const theme = readFileSync(new URL('../../web/styles/theme.css', import.meta.url), 'utf8');
const modules = readdirSync(webJs)
    .filter((name) => name.endsWith('.js'))
    .map((name) => ({ name, text: readFileSync(new URL(name, webJs), 'utf8') }));

test('every colour the canvases name is defined in theme.css', () => {
    const users = modules.filter(({ name, text }) => name !== 'palette.js' && text.includes('paletteColour('));
    assert.ok(users.some(({ name }) => name === 'peak_meter.js'), 'the meter draws with the palette');
    assert.ok(users.some(({ name }) => name === 'scope_view.js'), 'the scope draws with the palette');
    for (const { name, text } of users) {
        const names = [...text.matchAll(/'(--[a-z0-9-]+)'/g)].map((m) => m[1]);
        assert.ok(names.length > 0, `${name} names its colours`);
        for (const property of names) {
            assert.match(theme, new RegExp(`^\\s*${property}\\s*:`, 'm'), `${name}: ${property} is not in theme.css`);
        }
    }
});

test('no script writes a colour literal', () => {
    for (const { name, text } of modules) {
        const code = text.replace(/\/\/.*$/gm, '');
        assert.doesNotMatch(code, /['"`]#[0-9a-fA-F]{3,8}['"`]|rgba?\(/, `${name} holds a colour of its own`);
    }
});
