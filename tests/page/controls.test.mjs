// The five controls: what they show, and how pointer, Shift, double-click, wheel and
// keys turn into gestures toward the plug-in, and how values from it move them.

import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { assertNear, editorSuite } from './editor_suite.mjs';

const openEditor = editorSuite();
const kMix = 3;

async function connectedEditor(options) {
    const editor = await openEditor(options);
    await editor.connect();
    await editor.clearMessages();
    return editor;
}

// Drags a control's knob straight up by the given distances, one pointer move each.
async function dragUp(editor, index, offsets, { shift = false } = {}) {
    const { x, y } = await editor.knobCentre(index);
    const mouse = editor.page.mouse;
    await mouse.move(x, y);
    if (shift) await editor.page.keyboard.down('Shift');
    await mouse.down();
    for (const offset of offsets) await mouse.move(x, y - offset);
    await mouse.up();
    if (shift) await editor.page.keyboard.up('Shift');
}

describe('the controls', () => {
    test('one ARIA slider per described parameter, in index order, as the host shows it', async () => {
        const editor = await connectedEditor();
        const expected = [
            ['Resolution', '50.00 %', '9 bits', '50.00'],
            ['Downsample', '50.00 %', 'hold 21', '50.00'],
            ['Gate Rate', '0.00 %', 'gate off', '0.00'],
            ['Mix', '50.00 %', '', '50.00'],
            ['Volume', '100.0 %', '0.0 dB', '100.0'],
        ];
        const sliders = editor.page.getByRole('slider');
        assert.equal(await sliders.count(), expected.length);
        for (const [index, [name, text, meaning, now]] of expected.entries()) {
            const slider = sliders.nth(index);
            assert.equal(await editor.page.locator(`#${await slider.getAttribute('aria-labelledby')}`).textContent(), name);
            assert.equal(await editor.page.getByRole('slider', { name }).getAttribute('aria-valuenow'), now);
            assert.equal(await slider.getAttribute('aria-valuemin'), '0');
            assert.equal(await slider.getAttribute('aria-valuemax'), '100');
            assert.equal(await slider.getAttribute('aria-valuetext'), meaning ? `${text}, ${meaning}` : text);
            assert.equal(await editor.valueText(index), text);
            assert.equal(await editor.meaningText(index), meaning);
        }
    });

    test('a drag sends a gesture whose values follow the pointer', async () => {
        const editor = await connectedEditor();
        const { x, y } = await editor.knobCentre(kMix);
        await editor.page.mouse.move(x, y);
        await editor.page.mouse.down();
        assert.deepEqual(await editor.paramMessages(), [{ msg: 'BPCFUI', paramIdx: kMix }], 'the gesture begins at the press');

        const offsets = [6, 12, 18, 24, 30, 36, 42, 48, 54, 60];
        for (const offset of offsets) await editor.page.mouse.move(x, y - offset);
        await editor.page.mouse.move(x, y - 30);
        await editor.page.mouse.up();

        const messages = await editor.paramMessages();
        assert.deepEqual(messages.at(-1), { msg: 'EPCFUI', paramIdx: kMix });
        const values = messages.slice(1, -1).map((m) => {
            assert.equal(m.msg, 'SPVFUI');
            assert.equal(m.paramIdx, kMix);
            return m.value;
        });
        assert.equal(values.length, offsets.length + 1);
        const perPixel = (values[offsets.length - 1] - 0.5) / 60;
        assert.ok(perPixel > 0, 'dragging up raises the value');
        for (const [i, offset] of offsets.entries()) assertNear(values[i], 0.5 + perPixel * offset, `after ${offset} px`);
        assertNear(values.at(-1), 0.5 + perPixel * 30, 'moving back lowers it again');
        assert.equal(await editor.valueText(kMix), `${(100 * values.at(-1)).toFixed(2)} %`);
    });

    test('a drag past either end stays within [0, 1]', async () => {
        const editor = await connectedEditor();
        await dragUp(editor, kMix, [-200, -400, -600, 200, 600, 900, 1200]);
        const values = (await editor.paramMessages()).filter((m) => m.msg === 'SPVFUI').map((m) => m.value);
        assert.ok(values.every((v) => v >= 0 && v <= 1), `values ${values}`);
        assert.ok(values.includes(0) && values.at(-1) === 1, `values ${values}`);
        assert.equal(await editor.valueText(kMix), '100.00 %');
    });

    test('Shift makes a drag ten times finer', async () => {
        const editor = await connectedEditor();
        await dragUp(editor, kMix, [20, 40]);
        const coarse = (await editor.paramMessages()).at(-2).value - 0.5;
        await editor.setValue(kMix, 0.5);
        await editor.clearMessages();
        await dragUp(editor, kMix, [20, 40], { shift: true });
        const messages = await editor.paramMessages();
        assert.deepEqual(messages.map((m) => m.msg), ['BPCFUI', 'SPVFUI', 'SPVFUI', 'EPCFUI']);
        assertNear((messages.at(-2).value - 0.5) * 10, coarse, 'the fine drag moves a tenth as far');
    });

    test('a double-click restores the default in a gesture of its own', async () => {
        const editor = await connectedEditor();
        await editor.setValue(kMix, 0.8);
        assert.equal(await editor.valueText(kMix), '80.00 %');
        const { x, y } = await editor.knobCentre(kMix);
        await editor.page.mouse.dblclick(x, y);
        const messages = await editor.paramMessages();
        assert.deepEqual(messages.slice(-3), [
            { msg: 'BPCFUI', paramIdx: kMix },
            { msg: 'SPVFUI', paramIdx: kMix, value: 0.5 },
            { msg: 'EPCFUI', paramIdx: kMix },
        ]);
        assert.equal(messages.filter((m) => m.msg === 'SPVFUI').length, 1, 'the clicks themselves change nothing');
        assert.equal(await editor.valueText(kMix), '50.00 %');
    });

    test('keys move the focused control, each press framed by a gesture', async () => {
        const editor = await connectedEditor();
        const cases = [
            ['ArrowUp', 0.51],
            ['ArrowRight', 0.51],
            ['ArrowDown', 0.49],
            ['ArrowLeft', 0.49],
            ['Shift+ArrowUp', 0.501],
            ['Shift+ArrowDown', 0.499],
            ['PageUp', 0.6],
            ['PageDown', 0.4],
            ['Home', 0],
            ['End', 1],
        ];
        await editor.knob(kMix).focus();
        for (const [key, expected] of cases) {
            await editor.setValue(kMix, 0.5);
            await editor.clearMessages();
            await editor.page.keyboard.press(key);
            const messages = await editor.paramMessages();
            assert.deepEqual(messages.map((m) => [m.msg, m.paramIdx]), [['BPCFUI', kMix], ['SPVFUI', kMix], ['EPCFUI', kMix]], key);
            assertNear(messages[1].value, expected, key);
            assert.equal(await editor.valueText(kMix), `${(100 * expected).toFixed(2)} %`, key);
        }
    });

    test('a held key is one gesture, and a key at the end of the range sends nothing', async () => {
        const editor = await connectedEditor();
        await editor.knob(kMix).focus();
        await editor.page.keyboard.down('ArrowUp');
        await editor.page.keyboard.down('ArrowUp');
        await editor.page.keyboard.down('ArrowUp');
        await editor.page.keyboard.up('ArrowUp');
        const messages = await editor.paramMessages();
        assert.deepEqual(messages.map((m) => m.msg), ['BPCFUI', 'SPVFUI', 'SPVFUI', 'SPVFUI', 'EPCFUI']);
        assertNear(messages[3].value, 0.53);

        await editor.setValue(kMix, 1);
        await editor.clearMessages();
        await editor.page.keyboard.press('End');
        await editor.page.keyboard.press('ArrowUp');
        assert.deepEqual(await editor.paramMessages(), []);
    });

    test('the wheel steps the control; a run of steps is one gesture', async () => {
        // On the fake clock the wheel's rest comes only when the test says so.
        const editor = await connectedEditor({ clock: true });
        const { x, y } = await editor.knobCentre(kMix);
        await editor.page.mouse.move(x, y);
        await editor.page.mouse.wheel(0, -100);
        await editor.page.mouse.wheel(0, -100);
        await editor.page.mouse.wheel(0, 100);
        assert.equal((await editor.paramMessages()).at(-1).msg, 'SPVFUI', 'the gesture stays open while the wheel turns');
        await editor.page.clock.runFor(1000);
        const messages = await editor.paramMessages();
        assert.deepEqual(messages.map((m) => m.msg), ['BPCFUI', 'SPVFUI', 'SPVFUI', 'SPVFUI', 'EPCFUI']);
        assertNear(messages[1].value, 0.51);
        assertNear(messages[2].value, 0.52);
        assertNear(messages[3].value, 0.51);
        assert.equal(await editor.valueText(kMix), '51.00 %');
    });

    test('Tab reaches every control in order and shows where the focus is', async () => {
        const editor = await connectedEditor();
        const focusedName = () =>
            editor.page.evaluate(() => {
                const e = document.activeElement;
                return e.getAttribute('role') === 'slider' ? document.getElementById(e.getAttribute('aria-labelledby')).textContent : e.textContent;
            });
        const order = [];
        for (let i = 0; i < 7; ++i) {
            await editor.page.keyboard.press('Tab');
            order.push(await focusedName());
        }
        assert.deepEqual(order, ['Export settings', 'Import settings', 'Resolution', 'Downsample', 'Gate Rate', 'Mix', 'Volume']);
        const outline = await editor.page.evaluate(() => {
            const style = getComputedStyle(document.activeElement);
            return { style: style.outlineStyle, width: parseFloat(style.outlineWidth) };
        });
        assert.equal(outline.style, 'solid');
        assert.ok(outline.width >= 2);
    });
});

describe('values from the plug-in', () => {
    test('move a control, its text, its meaning and its ARIA value', async () => {
        const editor = await connectedEditor();
        const cases = [
            ['SPVFD(0, 0.123457)', 0, '12.35 %', '3 bits', '12.35'],
            ['SPVFD(1, 0.000000)', 1, '0.00 %', 'no hold', '0.00'],
            ['SPVFD(2, 1.000000)', 2, '100.00 %', '20.00 Hz', '100.00'],
            ['SPVFD(3, 0.250000)', 3, '25.00 %', '', '25.00'],
            ['SPVFD(4, 0.500000)', 4, '50.0 %', '\u22126.0 dB', '50.0'],
            ['SPVFD(4, 0.000000)', 4, '0.0 %', '\u2212\u221e dB', '0.0'],
        ];
        for (const [script, index, text, meaning, now] of cases) {
            await editor.run(script);
            assert.equal(await editor.valueText(index), text, script);
            assert.equal(await editor.meaningText(index), meaning, script);
            assert.equal(await editor.knob(index).getAttribute('aria-valuenow'), now, script);
        }
        assert.deepEqual(await editor.paramMessages(), [], 'values from the plug-in are not sent back');
    });

    test('wait while the user drags that control, and move the others meanwhile', async () => {
        const editor = await connectedEditor();
        const { x, y } = await editor.knobCentre(kMix);
        await editor.page.mouse.move(x, y);
        await editor.page.mouse.down();
        await editor.page.mouse.move(x, y - 30);
        const dragged = await editor.valueText(kMix);
        assert.notEqual(dragged, '50.00 %');

        await editor.run('SPVFD(3, 0.100000)');
        await editor.run('SPVFD(0, 0.100000)');
        assert.equal(await editor.valueText(kMix), dragged);
        assert.equal(await editor.valueText(0), '10.00 %');

        await editor.page.mouse.move(x, y - 36);
        const last = (await editor.paramMessages()).at(-1);
        assert.ok(last.value > 0.5, 'the drag goes on from where the pointer left it');
        await editor.page.mouse.up();

        await editor.run('SPVFD(3, 0.100000)');
        assert.equal(await editor.valueText(kMix), '10.00 %');
    });
});
