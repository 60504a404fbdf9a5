// Opens the editor page in headless Chromium the way the plug-in's web view does:
// the page's own files under a secure virtual host, the plug-in's three scripts
// injected at document start, every message the page posts captured, and the
// plug-in's calls made as script text. Any request that leaves the virtual host,
// any script error and any console error is recorded as a problem.

import { readFile } from 'node:fs/promises';
import { accessSync, constants } from 'node:fs';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { pageScripts, paramDescription, paramDescriptionText, webRoot } from './fixtures.mjs';
import { kEditorHeight, kEditorWidth } from '../../web/js/editor_size.js';

export const kOrigin = 'https://cranzel.example';

const kContentTypes = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.css': 'text/css; charset=utf-8',
    '.svg': 'image/svg+xml',
    '.png': 'image/png',
    '.json': 'application/json',
};

function findChromium() {
    if (process.env.CHROMIUM_PATH) return process.env.CHROMIUM_PATH;
    for (const dir of (process.env.PATH || '').split(path.delimiter)) {
        for (const name of ['chromium', 'chromium-browser']) {
            const candidate = path.join(dir, name);
            try {
                accessSync(candidate, constants.X_OK);
                return candidate;
            } catch {
                // not in this folder
            }
        }
    }
    return '/usr/bin/chromium';
}

export function launchBrowser() {
    return chromium.launch({
        executablePath: findChromium(),
        args: [
            '--headless',
            '--disable-gpu',
            '--disable-quic',
            '--no-first-run',
            '--disable-background-networking',
            '--disable-component-update',
            '--disable-sync',
        ],
    });
}

// The posted messages are kept in the page, in order, as the JSON text the web view
// would hand to the plug-in.
const kCaptureMessages = `
window.__postedMessages = [];
window.chrome = window.chrome || {};
window.chrome.webview = { postMessage: (m) => window.__postedMessages.push(JSON.stringify(m)) };
`;

// Added the way the plug-in's web view adds them: as classic scripts run at document
// creation, before the page's own, so their function declarations become globals.
async function injectScripts(context, page, scripts) {
    const session = await context.newCDPSession(page);
    await session.send('Page.enable');
    for (const source of scripts) await session.send('Page.addScriptToEvaluateOnNewDocument', { source });
}

// The plug-in formats normalized values with "%f".
export const percentF = (value) => value.toFixed(6);

export const base64 = (bytes) => Buffer.from(bytes).toString('base64');

async function serve(route, problems, beforeServe) {
    const url = new URL(route.request().url());
    if (url.origin !== kOrigin) {
        problems.push(`request outside the page: ${url.href}`);
        await route.abort();
        return;
    }
    const file = path.resolve(webRoot, `.${decodeURIComponent(url.pathname)}`);
    if (!file.startsWith(webRoot + path.sep)) {
        problems.push(`request outside the page's folder: ${url.href}`);
        await route.abort();
        return;
    }
    await beforeServe(url.pathname);
    try {
        const body = await readFile(file);
        await route.fulfill({ status: 200, contentType: kContentTypes[path.extname(file)] ?? 'application/octet-stream', body });
    } catch {
        problems.push(`missing file: ${url.pathname}`);
        await route.fulfill({ status: 404, body: '' });
    }
}

export class EditorPage {
    constructor(context, page, problems) {
        this.context = context;
        this.page = page;
        this.problems = problems;
        this.params = paramDescription();
    }

    // Runs one call exactly as the plug-in's script text.
    run(script) {
        return this.page.evaluate(script);
    }

    sendData(msgTag, bytes) {
        const text = base64(bytes);
        return this.run(bytes.length ? `SAMFD(${msgTag}, ${text.length + 1}, '${text}')` : `SAMFD(${msgTag}, 0, '')`);
    }

    setValue(index, normalized) {
        return this.run(`SPVFD(${index}, ${percentF(normalized)})`);
    }

    // What the plug-in does after every page load: the description, then every value.
    async connect(values = this.params.map((p) => (p.default - p.min) / (p.max - p.min))) {
        await this.sendData(-1, Buffer.from(paramDescriptionText(), 'utf8'));
        for (const [index, value] of values.entries()) await this.setValue(index, value);
    }

    async messages() {
        const texts = await this.page.evaluate(() => window.__postedMessages);
        return texts.map((text) => JSON.parse(text));
    }

    // The parameter messages only: no key forwarding, no scope requests.
    async paramMessages() {
        return (await this.messages()).filter((m) => ['BPCFUI', 'SPVFUI', 'EPCFUI'].includes(m.msg));
    }

    async scopeRequests() {
        return (await this.messages()).filter((m) => m.msg === 'SAMFUI');
    }

    clearMessages() {
        return this.page.evaluate(() => {
            window.__postedMessages.length = 0;
        });
    }

    knob(index) {
        return this.page.locator(`.param[data-index="${index}"] [role="slider"]`);
    }

    async valueText(index) {
        return this.page.locator(`.param[data-index="${index}"] .param-value`).textContent();
    }

    async meaningText(index) {
        return this.page.locator(`.param[data-index="${index}"] .param-meaning`).textContent();
    }

    async knobCentre(index) {
        const box = await this.knob(index).boundingBox();
        return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
    }

    close() {
        return this.context.close();
    }
}

// Where the fake clock stands when a page starts: the same in every run.
const kClockStart = Date.UTC(2026, 0, 1);

// clock: Playwright's fake clock, paused from the page's first script on, so timers,
// animation frames and performance.now() move only when a test moves them, and only
// ever forward from where they stand.
// instruments: functions run in the page before its own scripts, for observing it.
// beforeServe(pathname): awaited before a file is served, to hold parts of the page
// back; waitUntil: how far the page must have loaded when this returns.
export async function openEditor(
    browser,
    { width = kEditorWidth, height = kEditorHeight, clock = false, instruments = [], beforeServe = async () => {}, waitUntil = 'load' } = {},
) {
    const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: 1, acceptDownloads: true });
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
    page.on('console', (message) => {
        if (message.type() === 'error') problems.push(`console error: ${message.text()}`);
    });
    await context.route('**/*', (route) => serve(route, problems, beforeServe));
    await injectScripts(context, page, [kCaptureMessages, ...pageScripts()]);
    // Paused before the page exists, not after it loaded: a clock installed running
    // and then paused a moment past the page's time has, on a busy machine, already run
    // past that moment ("Cannot fast-forward to the past"). Pausing without installing
    // at a time first also keeps the blank page's running clock from mattering: every
    // new document starts at kClockStart with performance.now() at 0. Installed before
    // the instruments, so that what they wrap is already the fake clock's.
    if (clock) await page.clock.pauseAt(kClockStart);
    for (const instrument of instruments) await page.addInitScript(instrument);
    await page.goto(`${kOrigin}/index.html`, { waitUntil });
    return new EditorPage(context, page, problems);
}
