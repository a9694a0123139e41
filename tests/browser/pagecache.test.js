// The audio page's pictures and stylesheet stay in the browser between clicks: after the first
// Page Down, each further one fetches no file under /files/ again (by Chromium's own network
// log, every one comes from its cache or as a 304). Prints how long each click took to its
// page's answer and to its load event.
'use strict';

const assert = require('assert');
const fs = require('fs');
const path = require('path');
const { datapacket, freePort, makeProgramFolder, post, signIn, runTest, withServerAndBrowser } = require('./halvik-server');

const MEASURED_CLICKS = 5;

// A catalogue long enough to page through; the files need not exist to be listed.
function writeAudioCatalogue(folder) {
    const fields = [['Row_ID', 'i4'], ['Artist', 'string', 100], ['Song', 'string', 100],
                    ['Album', 'string', 100], ['Year', 'string', 10], ['Genre', 'string', 50],
                    ['Length', 'string', 20], ['FileName', 'string', 300], ['FullPath', 'string', 1300]];
    const rows = [];
    for (let i = 1; i <= 120; i++) {
        rows.push({ Row_ID: i, Artist: `Artist ${i % 7}`, Song: `Song ${i}`, Album: 'Tests', Year: '2026',
                    Genre: 'Test', Length: '00:03:00', FileName: `song${i}.mp3`,
                    FullPath: path.join(folder, 'Media', `song${i}.mp3`) });
    }
    fs.writeFileSync(path.join(folder, 'Audio.xml'), datapacket(fields, rows));
}

// How each request for a file under /files/ made while `action` runs was answered, by Chromium's
// network log: 'memory cache', 'disk cache', '304', or 'network <status>' for a download.
async function fileAnswers(cdp, action) {
    const requests = new Map();
    const sent = (event) => {
        if (/\/files\//i.test(event.request.url)) requests.set(event.requestId, { url: event.request.url, how: 'no answer' });
    };
    const fromCache = (event) => {
        const request = requests.get(event.requestId);
        if (request) request.how = 'memory cache';
    };
    const received = (event) => {
        const request = requests.get(event.requestId);
        if (!request || request.how === 'memory cache') return;
        if (event.response.fromDiskCache) request.how = 'disk cache';
        else if (event.response.status === 304) request.how = '304';
        else request.how = `network ${event.response.status}`;
    };
    cdp.on('Network.requestWillBeSent', sent);
    cdp.on('Network.requestServedFromCache', fromCache);
    cdp.on('Network.responseReceived', received);
    try {
        await action();
    } finally {
        cdp.off('Network.requestWillBeSent', sent);
        cdp.off('Network.requestServedFromCache', fromCache);
        cdp.off('Network.responseReceived', received);
    }
    return [...requests.values()];
}

// The last navigation's times from its start, in ms: first byte and whole answer of the page
// itself, and its load event.
function navigationTimes(page) {
    return page.evaluate(() => {
        const entry = performance.getEntriesByType('navigation')[0];
        return { firstByte: entry.responseStart - entry.startTime, answer: entry.responseEnd - entry.startTime,
                 load: entry.loadEventStart - entry.startTime };
    });
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function main() {
    const [built] = process.argv.slice(2);
    const port = await freePort();
    const folder = makeProgramFolder(built, port, await freePort(),
                                     [{ name: 'alice', password: 's3cret', access: ['AudioAccess'] }]);
    writeAudioCatalogue(folder);
    await withServerAndBrowser(folder, port, async (page, base, context) => {
        const cdp = await context.newCDPSession(page);
        await cdp.send('Network.enable');
        await signIn(page, base, 'alice', 's3cret');
        const pageDown = page.locator('[id="RegionMain.frameNaviGrid.IWFrameRegion.imgfPageDown"]');
        assert.strictEqual(await pageDown.count(), 1, 'the audio page shows Page Down');

        const firstAnswers = await fileAnswers(cdp, () => post(page, pageDown));
        const pictures = firstAnswers.filter((answer) => !/\.css$/i.test(answer.url));
        assert.ok(pictures.length > 0, 'the audio page shows pictures from /files/');
        const times = [];
        for (let click = 0; click < MEASURED_CLICKS; click++) {
            const answers = await fileAnswers(cdp, () => post(page, pageDown));
            const downloads = answers.filter((answer) => !['memory cache', 'disk cache', '304'].includes(answer.how));
            assert.deepStrictEqual(downloads, [], `Page Down ${click + 2} fetched files again`);
            assert.ok(answers.length >= pictures.length,
                      `the log shows ${answers.length} of the ${pictures.length} pictures on Page Down ${click + 2}`);
            const kinds = {};
            for (const { how } of answers) kinds[how] = (kinds[how] || 0) + 1;
            times.push({ ...(await navigationTimes(page)), kinds });
        }
        for (const [i, t] of times.entries()) {
            console.log(`Page Down ${i + 2}: first byte ${t.firstByte.toFixed(1)} ms, answer ${t.answer.toFixed(1)} ms, ` +
                        `load event ${t.load.toFixed(1)} ms; files ${JSON.stringify(t.kinds)}`);
        }
        const answer = median(times.map((t) => t.answer));
        const load = median(times.map((t) => t.load));
        console.log(`median: answer ${answer.toFixed(1)} ms, load event ${load.toFixed(1)} ms ` +
                    `(goal on an idle machine: within ${(2 * answer + 50).toFixed(1)} ms)`);
        console.log('page cache: all steps passed');
    }, { httpCache: true });
}

runTest(main);
