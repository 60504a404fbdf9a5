// Assembles the editor page: the controls, the scope and meter, the settings
// buttons, and the page functions through which the plug-in talks to them.

import { decodeUtf8 } from './base64.js';
import { Ticker, whileVisible } from './animation_loop.js';
import { ControlPanel } from './control_panel.js';
import { followEditorScale } from './editor_scale.js';
import { kTagDownloadResult, kTagParamDescription, kTagScopeData } from './message_tags.js';
import { parseParamDescription } from './param_description.js';
import { PeakMeter } from './peak_meter.js';
import { installPageFunctions, plugin } from './protocol.js';
import { readScopeSnapshot } from './scope_snapshot.js';
import { kMovingIntervalMs, ScopePoller } from './scope_poller.js';
import { ScopeView } from './scope_view.js';
import { SettingsPanel } from './settings_panel.js';

const byId = (id) => document.getElementById(id);

followEditorScale();

const panel = new ControlPanel(byId('controls'));
const scope = new ScopeView(byId('scope'));
const meter = new PeakMeter({ element: byId('meter'), canvas: byId('meter-bar'), readout: byId('meter-readout') });
const poller = new ScopePoller(plugin.requestScope);
const settings = new SettingsPanel(
    {
        exportButton: byId('export-settings'),
        importButton: byId('import-settings'),
        fileInput: byId('import-file'),
        status: byId('status'),
    },
    panel,
);

// While scope replies come the meter is redrawn with each of them; when they stop
// bringing sound it falls back on frames of its own at the same pace, and once it
// rests at its floor it is not redrawn at all.
const meterFrames = new Ticker(kMovingIntervalMs, (now) => meter.render(now));
// The wait after a reply before the meter moves on its own: longer than the
// replies' pace, so that while they come every frame is theirs.
const kMeterAfterReplyMs = 2 * kMovingIntervalMs;

let connected = false;

function loadDescription(bytes) {
    const params = parseParamDescription(decodeUtf8(bytes));
    if (!params) return;
    panel.load(params);
    settings.enable();
    if (connected) return;
    // The plug-in is listening from its first description on: start asking for the scope.
    connected = true;
    whileVisible({
        onShown: () => {
            poller.start();
            meterFrames.start();
        },
        onHidden: () => {
            poller.stop();
            meterFrames.stop();
        },
    });
}

function showScope(bytes) {
    const snapshot = readScopeSnapshot(bytes);
    if (!snapshot) {
        poller.replied(false);
        return;
    }
    // Silence settles: the same points and no peak draw nothing and slow the requests.
    const changed = scope.show(snapshot.points);
    if (meter.addPeak(snapshot.peak, performance.now())) meterFrames.kick(kMeterAfterReplyMs);
    poller.replied(changed || snapshot.peak > 0);
}

installPageFunctions({
    onParamValue: (index, normalized) => panel.setFromPlugin(index, normalized),
    onData: (msgTag, bytes) => {
        if (msgTag === kTagParamDescription) loadDescription(bytes);
        else if (msgTag === kTagScopeData) showScope(bytes);
        else if (msgTag === kTagDownloadResult) settings.showDownloadResult(bytes);
    },
});
