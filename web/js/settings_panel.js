// "Export settings" and "Import settings", and the status line that reports how
// they went. Exporting downloads a small JSON file; the plug-in saves it and
// answers with the saved path (or with nothing when saving failed). Importing reads
// such a file and applies every value as an edit of its own; a file that is not a
// settings file changes nothing.

import { decodeUtf8 } from './base64.js';
import { kSettingsFileName, kSettingsMimeType, readSettings, settingsText } from './settings_file.js';

const kLargestSettingsFile = 64 * 1024;
const kKeepDownloadUrlMs = 60 * 1000;

export class SettingsPanel {
    #panel;
    #status;
    #exportButton;
    #importButton;
    #fileInput;

    constructor({ exportButton, importButton, fileInput, status }, panel) {
        this.#panel = panel;
        this.#status = status;
        this.#exportButton = exportButton;
        this.#importButton = importButton;
        this.#fileInput = fileInput;
        exportButton.addEventListener('click', () => this.#export());
        importButton.addEventListener('click', () => {
            fileInput.value = '';
            fileInput.click();
        });
        fileInput.addEventListener('change', () => this.#import(fileInput.files?.[0]));
    }

    enable() {
        this.#exportButton.disabled = false;
        this.#importButton.disabled = false;
    }

    // The plug-in's answer to a download: the saved path, or no bytes on failure.
    showDownloadResult(bytes) {
        if (bytes.length === 0) this.#say('Saving the settings failed.', true);
        else this.#say(`Settings saved to ${decodeUtf8(bytes)}`);
    }

    #export() {
        const text = settingsText(this.#panel.params, this.#panel.values());
        const url = URL.createObjectURL(new Blob([text], { type: kSettingsMimeType }));
        const link = document.createElement('a');
        link.href = url;
        link.download = kSettingsFileName;
        link.hidden = true;
        document.body.append(link);
        link.click();
        link.remove();
        // The engine may still be reading the file after the click returns.
        setTimeout(() => URL.revokeObjectURL(url), kKeepDownloadUrlMs);
        this.#say('Exporting settings\u2026');
    }

    async #import(file) {
        if (!file) return;
        const refuse = (reason) => this.#say(`\u201c${file.name}\u201d was not imported: ${reason}. Nothing was changed.`, true);
        if (file.size > kLargestSettingsFile) {
            refuse('it is too large to be a settings file');
            return;
        }
        let text;
        try {
            text = await file.text();
        } catch {
            refuse('it could not be read');
            return;
        }
        const result = readSettings(text, this.#panel.params);
        if (result.error) {
            refuse(result.error);
            return;
        }
        this.#panel.applyValues(result.values);
        this.#say(`Settings imported from \u201c${file.name}\u201d.`);
    }

    #say(text, isError = false) {
        this.#status.textContent = text;
        this.#status.title = text;
        this.#status.classList.toggle('is-error', isError);
    }
}
