// The settings file the page exports and imports: every parameter's name with its
// normalized value (what the plug-in is sent) and its plain value (for people
// reading the file). Parameters are matched by name on import; the normalized value
// is the one applied.
//
// {"format":"cranzel-settings","version":1,
//  "parameters":[{"index":0,"name":"Resolution","normalized":0.5,"value":50},…]}

import { toPlain } from './param_description.js';

export const kSettingsFileName = 'cranzel-settings.json';
export const kSettingsMimeType = 'application/json';
const kSettingsFormat = 'cranzel-settings';
const kSettingsVersion = 1;

export function settingsText(params, normalizedValues) {
    const parameters = params.map((param, i) => ({
        index: param.index,
        name: param.name,
        normalized: normalizedValues[i],
        value: toPlain(param, normalizedValues[i]),
    }));
    return `${JSON.stringify({ format: kSettingsFormat, version: kSettingsVersion, parameters }, null, 2)}\n`;
}

const isUnitNumber = (v) => typeof v === 'number' && Number.isFinite(v) && v >= 0 && v <= 1;

// { values } with one normalized value per parameter, in the order of params, or
// { error } with the reason the text is not a settings file for these parameters.
export function readSettings(text, params) {
    let root;
    try {
        root = JSON.parse(text);
    } catch {
        return { error: 'it is not JSON' };
    }
    if (typeof root !== 'object' || root === null || root.format !== kSettingsFormat || !Array.isArray(root.parameters)) {
        return { error: 'it is not a CRANZEL settings file' };
    }
    if (root.version !== kSettingsVersion) return { error: `its version (${JSON.stringify(root.version)}) is not supported` };

    const byName = new Map();
    for (const entry of root.parameters) {
        const name = entry?.name;
        if (typeof name !== 'string') return { error: 'a parameter has no name' };
        if (!params.some((p) => p.name === name)) return { error: `it names an unknown parameter "${name}"` };
        if (byName.has(name)) return { error: `it lists "${name}" twice` };
        if (!isUnitNumber(entry.normalized)) return { error: `"${name}" has no normalized value between 0 and 1` };
        byName.set(name, entry.normalized);
    }
    const missing = params.find((p) => !byName.has(p.name));
    if (missing) return { error: `it has no value for "${missing.name}"` };
    return { values: params.map((p) => byName.get(p.name)) };
}
