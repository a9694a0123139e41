// Paging through the audio page in Chromium, as the page-cache test and the click benchmark do:
// a catalogue long enough to page through, Chromium's network log of the files each click
// fetched, and the click's times from its navigation entry.
'use strict';

const fs = require('fs');
const path = require('path');
const { datapacket, freePort, makeProgramFolder, post, signIn, withServerAndBrowser } = require('./halvik-server');

const PAGE_DOWN = '[id="RegionMain.frameNaviGrid.IWFrameRegion.imgfPageDown"]';

// The files need not exist to be listed.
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

const fromBrowserCache = (answer) => ['memory cache', 'disk cache', '304'].includes(answer.how);

// The last navigation's times from its start, in ms: first byte and whole answer of the page
// itself, and its load event.
function navigationTimes(page) {
    return page.evaluate(() => {
        const entry = performance.getEntriesByType('navigation')[0];
        return { firstByte: entry.responseStart - entry.startTime, answer: entry.responseEnd - entry.startTime,
                 load: entry.loadEventStart - entry.startTime };
    });
}

// One Page Down on the signed-in audio page: the files it fetched and its times.
async function pageDown(page, cdp) {
    const answers = await fileAnswers(cdp, () => post(page, page.locator(PAGE_DOWN)));
    return { answers, ...(await navigationTimes(page)) };
}

// Chromium's network log, on for `page`.
async function networkLog(context, page) {
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    return cdp;
}

// Runs `steps(page, cdp)` on the audio page of a user signed in to a server of its own (the
// program folder `built` copied), in a Chromium that keeps its HTTP cache, with the network
// log on.
async function onAudioPage(built, steps) {
    const port = await freePort();
    const folder = makeProgramFolder(built, port, await freePort(),
                                     [{ name: 'alice', password: 's3cret', access: ['AudioAccess'] }]);
    writeAudioCatalogue(folder);
    await withServerAndBrowser(folder, port, async (page, base, context) => {
        const cdp = await networkLog(context, page);
        await signIn(page, base, 'alice', 's3cret');
        await steps(page, cdp);
    }, { httpCache: true });
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

module.exports = { PAGE_DOWN, onAudioPage, fromBrowserCache, pageDown, median };
