// The audio page's pictures and stylesheet stay in the browser between clicks: after the first
// Page Down, each further one fetches no file under /files/ again (by Chromium's own network
// log, every one comes from its cache or as a 304). Prints how long each click took to its
// page's answer and to its load event; the time goal itself is bench/web/page_click's.
'use strict';

const assert = require('assert');
const { runTest } = require('./halvik-server');
const { PAGE_DOWN, onAudioPage, fromBrowserCache, pageDown, median } = require('./audio-paging');

const MEASURED_CLICKS = 5;

async function main() {
    const [built] = process.argv.slice(2);
    await onAudioPage(built, async (page, cdp) => {
        assert.strictEqual(await page.locator(PAGE_DOWN).count(), 1, 'the audio page shows Page Down');

        const first = await pageDown(page, cdp);
        assert.ok(first.answers.length > 0, 'the audio page shows pictures from /files/');
        const clicks = [];
        for (let click = 0; click < MEASURED_CLICKS; click++) {
            const next = await pageDown(page, cdp);
            assert.deepStrictEqual(next.answers.filter((answer) => !fromBrowserCache(answer)), [],
                                   `Page Down ${click + 2} fetched files again`);
            assert.ok(next.answers.length >= first.answers.length,
                      `the log shows ${next.answers.length} of the ${first.answers.length} files on Page Down ${click + 2}`);
            clicks.push(next);
        }
        for (const [i, click] of clicks.entries()) {
            const kinds = {};
            for (const { how } of click.answers) kinds[how] = (kinds[how] || 0) + 1;
            console.log(`Page Down ${i + 2}: first byte ${click.firstByte.toFixed(1)} ms, answer ` +
                        `${click.answer.toFixed(1)} ms, load event ${click.load.toFixed(1)} ms; files ${JSON.stringify(kinds)}`);
        }
        console.log(`median: answer ${median(clicks.map((c) => c.answer)).toFixed(1)} ms, ` +
                    `load event ${median(clicks.map((c) => c.load)).toFixed(1)} ms`);
        console.log('page cache: all steps passed');
    });
}

runTest(main);
