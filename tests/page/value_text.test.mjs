// The value texts and meanings the page shows, checked without a browser: they are
// plain functions of the parameter description and the normalized value.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { formatFixed } from '../../web/js/fixed_format.js';
import { meaningText, valueText } from '../../web/js/value_display.js';
import { parseParamDescription } from '../../web/js/param_description.js';
import { paramDescriptionText } from './fixtures.mjs';

test('fixed-point text matches the C library, ties to even included', () => {
    // Expected texts as glibc's printf("%.*f") writes these doubles.
    const cases = [
        [50, 2, '50.00'],
        [100, 1, '100.0'],
        [0, 2, '0.00'],
        [0.125, 2, '0.12'],
        [0.375, 2, '0.38'],
        [12.125, 2, '12.12'],
        [2.5, 0, '2'],
        [3.5, 0, '4'],
        [12.345, 2, '12.35'], // the double lies just above the tie
        [1.005, 2, '1.00'], // and this one just below
        [99.995, 2, '100.00'],
        [0.005, 2, '0.01'],
        [0.045, 2, '0.04'],
        [-6.02, 1, '-6.0'],
        [-0.001, 2, '-0.00'],
        [1e-300, 6, '0.000000'],
    ];
    for (const [value, decimals, expected] of cases) {
        assert.equal(formatFixed(value, decimals), expected, `${value} with ${decimals} decimals`);
    }
});

test('each parameter shows the host value text and its meaning', () => {
    const params = parseParamDescription(paramDescriptionText());
    const byName = Object.fromEntries(params.map((p) => [p.name, p]));
    const cases = [
        ['Resolution', 0.5, '50.00 %', '9 bits'],
        ['Resolution', 0, '0.00 %', '1 bit'],
        ['Resolution', 1, '100.00 %', '16 bits'],
        ['Resolution', 0.123457, '12.35 %', '3 bits'],
        ['Downsample', 0.5, '50.00 %', 'hold 21'],
        ['Downsample', 0, '0.00 %', 'no hold'],
        ['Downsample', 1, '100.00 %', 'hold 40'],
        ['Gate Rate', 0, '0.00 %', 'gate off'],
        ['Gate Rate', 0.002, '0.20 %', 'gate off'], // 0.04 Hz: the gate stays open
        ['Gate Rate', 0.25, '25.00 %', '5.00 Hz'],
        ['Gate Rate', 1, '100.00 %', '20.00 Hz'],
        ['Mix', 0.8, '80.00 %', ''],
        ['Volume', 1, '100.0 %', '0.0 dB'],
        ['Volume', 0.5, '50.0 %', '\u22126.0 dB'],
        ['Volume', 0, '0.0 %', '\u2212\u221e dB'],
        ['Volume', 0.12345, '12.3 %', '\u221218.2 dB'],
    ];
    for (const [name, normalized, text, meaning] of cases) {
        assert.equal(valueText(byName[name], normalized), text, `${name} at ${normalized}`);
        assert.equal(meaningText(byName[name], normalized), meaning, `${name} meaning at ${normalized}`);
    }
});

test('an unknown parameter gets two decimals over its own range and no meaning', () => {
    const [param] = parseParamDescription(
        '{"id":"params","params":[{"default":0.0,"display_type":0,"id":0,"max":12.0,"min":-12.0,"name":"Tilt","rate":"control","type":"float"}]}',
    );
    assert.equal(valueText(param, 0.5), '0.00');
    assert.equal(valueText(param, 0.75), '6.00');
    assert.equal(meaningText(param, 0.75), '');
});
