// The page tests' inputs from the plug-in side. Each comes from a file named by an
// environment variable, so the build can hand the tests what the plug-in's own code
// produces; without the variable a small checked-in file of the same form is used.
//
//   CRANZEL_PARAM_DESCRIPTION  the parameter description JSON sent after a page load
//   CRANZEL_SCOPE_SNAPSHOT     2052 raw bytes of a scope snapshot
//   CRANZEL_PAGE_SCRIPTS       the scripts injected into every page, one per line
//   CRANZEL_WEB_ROOT           the page's folder (default: web/ of this repository)

import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const fixture = (variable, name) => process.env[variable] || path.join(here, 'fixtures', name);

export const webRoot = path.resolve(process.env.CRANZEL_WEB_ROOT || path.join(here, '..', '..', 'web'));

export function paramDescriptionText() {
    return readFileSync(fixture('CRANZEL_PARAM_DESCRIPTION', 'param_description.json'), 'utf8');
}

export function paramDescription() {
    return JSON.parse(paramDescriptionText()).params;
}

export function scopeSnapshotBytes() {
    const file = fixture('CRANZEL_SCOPE_SNAPSHOT', 'scope_snapshot.bin');
    const bytes = readFileSync(file);
    if (bytes.length !== 2052) throw new Error(`${file}: a scope snapshot has 2052 bytes, not ${bytes.length}`);
    return bytes;
}

// { points: number[512], peak } of the snapshot.
export function scopeSnapshot() {
    const bytes = scopeSnapshotBytes();
    const points = Array.from({ length: 512 }, (_, k) => bytes.readFloatLE(k * 4));
    return { points, peak: bytes.readFloatLE(2048) };
}

export function pageScripts() {
    const text = readFileSync(fixture('CRANZEL_PAGE_SCRIPTS', 'page_scripts.txt'), 'utf8');
    return text.split('\n').filter((line) => line.trim() !== '');
}
