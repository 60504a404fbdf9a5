// What the page accepts from the plug-in and from files, checked without a browser:
// strict Base64, the parameter description, the scope snapshot and the settings file.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { decodeBase64 } from '../../web/js/base64.js';
import { parseParamDescription } from '../../web/js/param_description.js';
import { readScopeSnapshot } from '../../web/js/scope_snapshot.js';
import { readSettings, settingsText } from '../../web/js/settings_file.js';
import { paramDescriptionText, scopeSnapshot, scopeSnapshotBytes } from './fixtures.mjs';

test('Base64 decodes the standard alphabet and refuses anything else', () => {
    const bytes = (text) => {
        const decoded = decodeBase64(text);
        return decoded && Array.from(decoded);
    };
    assert.deepEqual(bytes('YWJj'), [0x61, 0x62, 0x63]);
    assert.deepEqual(bytes('YWI='), [0x61, 0x62]);
    assert.deepEqual(bytes('QQ=='), [0x41]);
    assert.deepEqual(bytes(''), []);
    assert.deepEqual(bytes('+/8='), [0xfb, 0xff]);
    const everyByte = Buffer.from(Array.from({ length: 256 }, (_, i) => i));
    for (const data of [everyByte, everyByte.subarray(1), everyByte.subarray(2), scopeSnapshotBytes()])
        assert.deepEqual(bytes(data.toString('base64')), Array.from(data));
    for (const text of ['=', '==', 'YWJ', 'YW Jj', 'YWJj\n', 'YW-j', 'YWJj====', 'Y===', 'YQ==YWJj', 'Y=Jj', 'YWé=', 42, null]) {
        assert.equal(decodeBase64(text), null, `refuses ${JSON.stringify(text)}`);
    }
});

test('the parameter description gives the parameters in index order', () => {
    const params = parseParamDescription(paramDescriptionText());
    assert.deepEqual(
        params.map((p) => [p.index, p.name]),
        [
            [0, 'Resolution'],
            [1, 'Downsample'],
            [2, 'Gate Rate'],
            [3, 'Mix'],
            [4, 'Volume'],
        ],
    );
    assert.deepEqual(params[3], { index: 3, name: 'Mix', min: 0, max: 100, defaultValue: 50, type: 'float' });

    const shuffled = '{"id":"params","params":[{"default":1,"id":1,"max":2,"min":0,"name":"B"},{"default":0,"id":0,"max":1,"min":0,"name":"A"}]}';
    assert.deepEqual(parseParamDescription(shuffled).map((p) => p.name), ['A', 'B']);
});

test('a description that is not one is refused whole', () => {
    const entry = (fields) => JSON.stringify({ id: 'params', params: [{ default: 0, id: 0, max: 1, min: 0, name: 'A', ...fields }] });
    const cases = [
        '',
        'not json',
        '[]',
        '{"id":"other","params":[]}',
        '{"id":"params","params":[]}',
        '{"id":"params"}',
        entry({ id: -1 }),
        entry({ id: 1.5 }),
        entry({ name: 7 }),
        entry({ min: 1, max: 1 }),
        entry({ max: '1' }),
        entry({ default: null }),
        '{"id":"params","params":[{"default":0,"id":0,"max":1,"min":0,"name":"A"},{"default":0,"id":0,"max":1,"min":0,"name":"B"}]}',
    ];
    for (const text of cases) assert.equal(parseParamDescription(text), null, text);
});

test('a scope snapshot reads as 512 points and the peak', () => {
    const snapshot = readScopeSnapshot(new Uint8Array(scopeSnapshotBytes()));
    const expected = scopeSnapshot();
    assert.equal(snapshot.points.length, 512);
    assert.deepEqual(Array.from(snapshot.points), expected.points);
    assert.equal(snapshot.peak, expected.peak);

    assert.equal(readScopeSnapshot(new Uint8Array(2051)), null);
    assert.equal(readScopeSnapshot(new Uint8Array(2053)), null);
    const withNaN = new Uint8Array(scopeSnapshotBytes());
    new DataView(withNaN.buffer).setFloat32(40, Number.NaN, true);
    assert.equal(readScopeSnapshot(withNaN), null);
    const negativePeak = new Uint8Array(scopeSnapshotBytes());
    new DataView(negativePeak.buffer).setFloat32(2048, -0.5, true);
    assert.equal(readScopeSnapshot(negativePeak), null);
});

test('settings written by the page read back to the same values', () => {
    const params = parseParamDescription(paramDescriptionText());
    const values = [0.1, 0.25, 0.333333, 0.8, 0.95];
    const text = settingsText(params, values);
    const file = JSON.parse(text);
    assert.deepEqual(
        file.parameters.map((p) => [p.name, p.normalized, p.value]),
        [
            ['Resolution', 0.1, 10],
            ['Downsample', 0.25, 25],
            ['Gate Rate', 0.333333, 33.3333],
            ['Mix', 0.8, 80],
            ['Volume', 0.95, 95],
        ],
    );
    assert.deepEqual(readSettings(text, params), { values });

    const reordered = { ...file, parameters: [...file.parameters].reverse() };
    assert.deepEqual(readSettings(JSON.stringify(reordered), params), { values });
});

test('a file that is not a settings file for these parameters is refused with a reason', () => {
    const params = parseParamDescription(paramDescriptionText());
    const good = JSON.parse(settingsText(params, [0.5, 0.5, 0, 0.5, 1]));
    const withParameters = (parameters) => JSON.stringify({ ...good, parameters });
    const cases = [
        ['{"format":', 'it is not JSON'],
        ['[1,2]', 'it is not a CRANZEL settings file'],
        [JSON.stringify({ ...good, format: 'other' }), 'it is not a CRANZEL settings file'],
        [JSON.stringify({ ...good, version: 2 }), 'its version (2) is not supported'],
        [withParameters([...good.parameters, { name: 'Drive', normalized: 0.5 }]), 'it names an unknown parameter "Drive"'],
        [withParameters([...good.parameters, good.parameters[0]]), 'it lists "Resolution" twice'],
        [withParameters(good.parameters.slice(1)), 'it has no value for "Resolution"'],
        [withParameters([{ ...good.parameters[0], normalized: 1.5 }, ...good.parameters.slice(1)]), '"Resolution" has no normalized value between 0 and 1'],
        [withParameters([{ ...good.parameters[0], normalized: '0.5' }, ...good.parameters.slice(1)]), '"Resolution" has no normalized value between 0 and 1'],
        [withParameters([null, ...good.parameters]), 'a parameter has no name'],
    ];
    for (const [text, error] of cases) assert.deepEqual(readSettings(text, params), { error }, text);
});
