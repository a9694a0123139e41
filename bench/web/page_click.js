// A Page Down on the audio page in headless Chromium, timed from its start to the page's own
// answer and to its load event, with the browser's cache in use, beside a baseline run in turns
// with it: the same click with Chromium's cache turned off, so every picture comes again.
// Goal: with the cache, the load event comes within twice the page's answer time plus 50 ms.
// Run through page_click beside this file.
'use strict';

const { runTest } = require('../../tests/browser/halvik-server');
const { onAudioPage, pageDown, median } = require('../../tests/browser/audio-paging');

const ROUNDS = Number(process.env.ROUNDS || 30);

function report(label, clicks) {
    const answer = median(clicks.map((c) => c.answer));
    const load = median(clicks.map((c) => c.load));
    const files = median(clicks.map((c) => c.answers.filter((a) => a.how.startsWith('network')).length));
    console.log(`${label.padEnd(9)} answer ${answer.toFixed(1).padStart(7)} ms  load event ${load.toFixed(1).padStart(7)} ms  ` +
                `files downloaded ${files}  (medians of ${clicks.length})`);
    return { answer, load };
}

async function main() {
    const [built] = process.argv.slice(2);
    await onAudioPage(built, async (page, cdp) => {
        await pageDown(page, cdp);
        const cached = [];
        const uncached = [];
        for (let round = 0; round < ROUNDS; round++) {
            await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
            uncached.push(await pageDown(page, cdp));
            await cdp.send('Network.setCacheDisabled', { cacheDisabled: false });
            await pageDown(page, cdp);  // the pictures back in the cache
            cached.push(await pageDown(page, cdp));
        }
        const withCache = report('cache', cached);
        report('no cache', uncached);
        const limit = 2 * withCache.answer + 50;
        console.log(`goal: load event within 2 x answer + 50 ms = ${limit.toFixed(1)} ms; ` +
                    `measured ${withCache.load.toFixed(1)} ms: ${withCache.load <= limit ? 'met' : 'NOT met'}`);
    });
}

runTest(main);
