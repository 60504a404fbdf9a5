// The page tests' inputs from the plug-in side, made by the plug-in's own code and
// named by environment variables that CTest sets (tests/page/CMakeLists.txt):
//
//   CRANZEL_PARAM_DESCRIPTION  the parameter description JSON sent after a page load
//   CRANZEL_SCOPE_SNAPSHOT     2052 raw bytes of a scope snapshot
//   CRANZEL_PAGE_SCRIPTS       the scripts injected into every page, one per line
//   CRANZEL_WEB_ROOT           the page's folder (default: web/ of this repository)

import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
function fixture(variable) {
    const file = process.env[variable];
    if (!file) throw new Error(`${variable} is not set: run the page tests through ctest, which hands them the files the build generates`);
    return file;
}

export const webRoot = path.resolve(process.env.CRANZEL_WEB_ROOT || path.join(here, '..', '..', 'web'));

export function paramDescriptionText() {
    return readFileSync(fixture('CRANZEL_PARAM_DESCRIPTION'), 'utf8');
}

export function paramDescription() {
    return JSON.parse(paramDescriptionText()).params;
}

export function scopeSnapshotBytes() {
    const file = fixture('CRANZEL_SCOPE_SNAPSHOT');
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
    const text = readFileSync(fixture('CRANZEL_PAGE_SCRIPTS'), 'utf8');
    return text.split('\n').filter((line) => line.trim() !== '');
}
