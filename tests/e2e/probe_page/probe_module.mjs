// Proves that ES modules and fetch work from the page's folder: the module imports a
// sibling and fetches a JSON file next to it.
import { kGreeting } from './probe_lib.mjs';

const response = await fetch('probe_data.json');
const data = await response.json();
probe.module = { greeting: kGreeting, fetched: data.value, type: response.headers.get('content-type') };
publish();
