// A click acts on what the page it was made in showed, whatever another tab of the same session
// shows meanwhile. Against the real server in headless Chromium:
// - songs: a 60-song list, each song a tone of its own; for ten random pairs, tab A stands on
//   one page of the list, tab B pages elsewhere, and a song clicked in tab A is the song the
//   personal stream then carries (told by its tone, from ffmpeg over mmsh://);
// - tree: tab A shows the category tree, tab B opens other items, and an item clicked in tab A
//   opens that item's list;
// - admin rows: tab A shows the signed-in users, tab B disconnects others so the rows shift, and
//   a Disconnect clicked in tab A ends the session of the user of that row and nobody else's.
'use strict';

const assert = require('assert');
const crypto = require('crypto');
const { freePort, makeProgramFolder, post, barItem, signIn, runTest, withServerAndBrowser } =
    require('./halvik-server');
const { songName, writeToneSongs, TonePlayer, waitForSong } = require('./stream-tone');

const SONGS = 60;
const PAGE_ROWS = 20;  // the theme's AudioGridRows
const PAIRS = 10;
const USERS = 6;       // signed in beside the administrator: as many rows as the list shows unhidden

const byId = (id) => `[id="${id}"]`;
const exactly = (text) => new RegExp(`^${text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$`);
const LIBRARY = byId('RegionMain.RegionClient.IWRegion1.IWDBGrid1');
const LIST = byId('RegionMain.RegionClient.IWRegion1.iwDBGList');
const AUDIO_TREE = byId('RegionMain.IWLeftRegion.IWTreeView1');
const CONNECTIONS = byId('RegionMain.RegionClient.RegionConnect.RegionConnect2.GridConnect');
const random = (n) => crypto.randomInt(n);

const navButton = (tab, name) => tab.locator(byId(`RegionMain.frameNaviGrid.IWFrameRegion.${name}`));

async function songsShown(tab) {
    return (await tab.locator(`${LIBRARY} td a`).allInnerTexts()).filter((text) => /^Song \d+$/.test(text));
}

// Puts `tab` on page `n` (from 0) of the list: First, then Page Down n times.
async function toPage(tab, n) {
    await post(tab, navButton(tab, 'imgfFirst'));
    for (let i = 0; i < n; i++) await post(tab, navButton(tab, 'imgfPageDown'));
    const shown = await songsShown(tab);
    assert.strictEqual(shown[0], songName(1 + n * PAGE_ROWS), `page ${n} starts with its first song`);
}

async function songPairs(tabA, tabB, player) {
    const played = [];
    for (let pair = 0; pair < PAIRS; pair++) {
        const pageA = random(3);
        const pageB = (pageA + 1 + random(2)) % 3;
        await toPage(tabA, pageA);
        await toPage(tabB, pageB);
        const song = 1 + pageA * PAGE_ROWS + random(PAGE_ROWS);
        await post(tabA, tabA.locator(`${LIBRARY} td a`, { hasText: exactly(songName(song)) }));
        const heard = await waitForSong(player, song);
        played.push({ pageA, pageB, song, heard });
    }
    return played;
}

// Tab A shows the tree, tab B opens other items; each item tab A clicks opens its own list.
async function treePairs(tabA, tabB) {
    const items = ['Artist', 'Album', 'Genre', 'Year'];
    const firstValue = { Artist: 'Artist 0', Album: 'Tones', Genre: 'Test', Year: '2026' };
    const treeItem = (tab, caption) => tab.locator(`${AUDIO_TREE} a`, { hasText: exactly(caption) });
    for (let pair = 0; pair < PAIRS; pair++) {
        await post(tabA, treeItem(tabA, 'All Audio'));
        const chosen = items[random(items.length)];
        await post(tabB, treeItem(tabB, items[random(items.length)]));
        await post(tabB, treeItem(tabB, 'All Audio'));
        await post(tabA, treeItem(tabA, chosen));
        const values = await tabA.locator(`${LIST} td a`).allInnerTexts();
        assert.ok(values.includes(firstValue[chosen]), `${chosen} clicked in tab A shows its list: ${values}`);
    }
}

const AGENT = 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36';

// A session of `name` signed in over plain HTTP, as another browser would be.
async function httpSession(base, name) {
    const start = await fetch(`${base}/`, { headers: { 'User-Agent': AGENT } });
    const cookie = start.headers.get('set-cookie').split(';')[0];
    const token = (await start.text()).match(/name="_token" value="([0-9a-f]+)"/)[1];
    const form = new FormData();
    form.append('_token', token);
    form.append('_event', 'RegionLogin.IWRegion1.bbSignIn');
    form.append('_arg', '');
    form.append('RegionLogin.IWRegion1.eUsername', name);
    form.append('RegionLogin.IWRegion1.ePassword', 'pw');
    const signedIn = await fetch(`${base}/`, { method: 'POST', body: form, redirect: 'manual',
                                               headers: { 'User-Agent': AGENT, Cookie: cookie } });
    assert.strictEqual(signedIn.status, 303, `${name} signed in`);
    return { name, cookie: signedIn.headers.get('set-cookie').split(';')[0] };
}

// Does the session still show a signed-in page?
async function stillSignedIn(base, session) {
    const page = await fetch(`${base}/`, { headers: { 'User-Agent': AGENT, Cookie: session.cookie } });
    return (await page.text()).includes('class="hvMenuBar"');
}

// The user names of the connection rows and the Disconnect link of each.
async function connectionRows(tab) {
    const rows = tab.locator(`${CONNECTIONS} tr`);
    const result = [];
    for (let i = 1; i < await rows.count(); i++) {
        const row = rows.nth(i);
        result.push({ user: (await row.locator('td').first().innerText()).trim(),
                      disconnect: row.locator('a[onclick*="btnDisconnect"]') });
    }
    return result;
}

async function adminPairs(tabA, tabB, base) {
    const sessions = [];
    for (let i = 1; i <= USERS; i++) sessions.push(await httpSession(base, `user${i}`));
    const connectionsItem = (tab) => tab.locator('.hvTree a', { hasText: exactly('Connections') });
    const ended = new Set();
    let acted = 0;
    for (let pair = 0; pair < USERS / 2; pair++) {
        await post(tabA, connectionsItem(tabA));
        const shownInA = (await connectionRows(tabA)).filter((row) => row.user.startsWith('user'));
        // Tab B disconnects a user listed above the target, so every row below it moves up.
        await post(tabB, connectionsItem(tabB));
        const target = shownInA[1 + random(shownInA.length - 1)];
        const above = shownInA[random(shownInA.indexOf(target))];
        const rowsInB = await connectionRows(tabB);
        await post(tabB, rowsInB.find((row) => row.user === above.user).disconnect);
        ended.add(above.user);
        // Tab A clicks the Disconnect of the row it shows for the target.
        await post(tabA, target.disconnect);
        ended.add(target.user);
        acted++;
        for (const session of sessions) {
            assert.strictEqual(await stillSignedIn(base, session), !ended.has(session.name),
                               `after disconnecting ${target.user} from tab A, ${session.name}'s session`);
        }
        const remaining = (await connectionRows(tabA)).map((row) => row.user);
        assert.ok(!remaining.includes(target.user), `${target.user}'s row went`);
    }
    return acted;
}

async function main() {
    const [built] = process.argv.slice(2);
    const port = await freePort();
    const userPort = await freePort();
    const users = [{ name: 'alice', password: 's3cret', port: userPort, access: ['AudioAccess', 'AdminAccess'] }];
    for (let i = 1; i <= USERS; i++) users.push({ name: `user${i}`, password: 'pw', access: ['ImageAccess'] });
    const folder = makeProgramFolder(built, port, await freePort(), users);
    await writeToneSongs(folder, SONGS);
    await withServerAndBrowser(folder, port, async (tabA, base, context) => {
        const alerts = [];
        context.on('page', (page) => page.on('dialog', async (dialog) => { alerts.push(dialog.message()); await dialog.dismiss(); }));
        tabA.on('dialog', async (dialog) => { alerts.push(dialog.message()); await dialog.dismiss(); });
        await signIn(tabA, base, 'alice', 's3cret');
        const tabB = await context.newPage();
        await tabB.goto(`${base}/`);
        assert.strictEqual(await songsShown(tabB).then((songs) => songs[0]), songName(1), 'tab B shows the audio page');

        const started = Date.now();
        const player = new TonePlayer(`mmsh://127.0.0.1:${userPort}/`);
        let played;
        try {
            played = await songPairs(tabA, tabB, player);
        } finally {
            player.stop();
        }
        for (const { pageA, pageB, song, heard } of played)
            console.log(`songs: tab A on page ${pageA + 1}, tab B on page ${pageB + 1}: ${songName(song)} played ` +
                        `(tones heard ${heard.join(', ')} Hz)`);
        console.log(`songs: ${played.length} of ${PAIRS} clicks in tab A played the song clicked ` +
                    `(${((Date.now() - started) / 1000).toFixed(1)} s)`);

        await treePairs(tabA, tabB);
        console.log(`tree: ${PAIRS} of ${PAIRS} items clicked in tab A opened their own list`);

        await barItem(tabA, 'Admin');
        await tabB.goto(`${base}/`);
        const acted = await adminPairs(tabA, tabB, base);
        console.log(`admin rows: ${acted} of ${acted} Disconnects clicked in tab A ended their own row's session only`);

        assert.deepStrictEqual(alerts, []);
        console.log('clicks: all steps passed');
    });
}

runTest(main);
