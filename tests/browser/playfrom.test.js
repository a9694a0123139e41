// A song clicked plays from the list its own tab showed, and the stream's order follows the
// catalogue as it stands now. Against the real server in headless Chromium, every song a tone
// of its own heard by ffmpeg on the user's stream:
// - tab B opens a playlist (without playing it), or Now Playing; a song clicked in tab A's
//   library plays that song, and tab A keeps showing its library;
// - songs added to the catalogue while the stream plays: Next goes on to the new rows, the
//   stream moves on to the next new song at a song's end, and in a new sign-in a new song
//   plays, Now Playing marks it and Next and a song's end move on from it;
// - rows removed and the rest renumbered: a song clicked in a new sign-in plays, and Next,
//   the end of a song and Now Playing follow its new numbers.
'use strict';

const assert = require('assert');
const { execFile } = require('child_process');
const fs = require('fs');
const path = require('path');
const { datapacket, freePort, makeProgramFolder, post, signIn, runTest, withServerAndBrowser } =
    require('./halvik-server');
const { toneOf, songName, writeToneSongs, TonePlayer, waitForSong } = require('./stream-tone');

const SONGS = 20;
const SHORT = 12;  // seconds of each song added later, so that their ends come soon
const byId = (id) => `[id="${id}"]`;
const exactly = (text) => new RegExp(`^${text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$`);
const LIBRARY = byId('RegionMain.RegionClient.IWRegion1.IWDBGrid1');
const LIST = byId('RegionMain.RegionClient.IWRegion1.iwDBGList');
const TREE = byId('RegionMain.IWLeftRegion.IWTreeView1');
const NEXT = byId('RegionMain.frameNaviGrid.IWFrameRegion.imgfNext');
const PAGE_DOWN = byId('RegionMain.frameNaviGrid.IWFrameRegion.imgfPageDown');

const treeItem = (tab, caption) => tab.locator(`${TREE} a`, { hasText: exactly(caption) });
const songLink = (tab, n) => tab.locator(`${LIBRARY} td a`, { hasText: exactly(songName(n)) });

async function songsShown(tab) {
    return (await tab.locator(`${LIBRARY} td a`).allInnerTexts()).filter((text) => /^Song \d+$/.test(text));
}

// The songs Now Playing marks in `tab`'s library grid.
async function markedSongs(tab) {
    return (await tab.locator(`${LIBRARY} tr[style*="background-color"] td a`).allInnerTexts())
        .filter((text) => /^Song \d+$/.test(text));
}

function makeSong(media, n, seconds) {
    return new Promise((resolve, reject) => {
        execFile('ffmpeg', ['-v', 'error', '-y', '-f', 'lavfi', '-i',
                            `sine=frequency=${toneOf(n)}:duration=${seconds}:sample_rate=22050`,
                            '-ac', '1', '-c:a', 'libmp3lame', '-b:a', '32k', path.join(media, `song${n}.mp3`)],
                 (error) => (error ? reject(error) : resolve()));
    });
}

// Audio.xml listing songs `numbers` in that order, numbered from 1.
function writeCatalogue(folder, numbers) {
    const fields = [['Row_ID', 'i4'], ['Artist', 'string', 100], ['Song', 'string', 100],
                    ['Album', 'string', 100], ['Year', 'string', 10], ['Genre', 'string', 50],
                    ['Length', 'string', 20], ['FileName', 'string', 300], ['FullPath', 'string', 1300]];
    const rows = numbers.map((n, i) => ({
        Row_ID: i + 1, Artist: `Artist ${n % 5}`, Song: songName(n), Album: 'Tones', Year: '2026', Genre: 'Test',
        Length: '00:01:00', FileName: `song${n}.mp3`, FullPath: path.join(folder, 'Media', `song${n}.mp3`) }));
    fs.writeFileSync(path.join(folder, 'Audio.xml'), datapacket(fields, rows));
}

// Opens the playlist `name` in `tab`: its branch opened, then its item clicked.
async function openPlaylist(tab, name) {
    const item = treeItem(tab, name);
    if (!(await item.isVisible()))
        await tab.locator(`${TREE} .hvToggle`).first().click();
    await post(tab, item);
    assert.ok((await tab.locator(`${LIST} td a`).allInnerTexts()).length > 0, `${name} shows its entries`);
}

// A new session of alice in the tab `tab`: the browser's cookies are dropped first.
async function newSignIn(context, base) {
    await context.clearCookies();
    const tab = await context.newPage();
    await signIn(tab, base, 'alice', 's3cret');
    return tab;
}

// Waits until Now Playing in `tab` marks song `n`.
async function nowPlayingMarks(tab, n) {
    const deadline = Date.now() + 30000;
    let marked = [];
    while (Date.now() < deadline) {
        await post(tab, treeItem(tab, 'Now Playing'));
        marked = await markedSongs(tab);
        if (marked.length === 1 && marked[0] === songName(n)) return;
        await new Promise((resolve) => setTimeout(resolve, 500));
    }
    throw new Error(`Now Playing marks ${JSON.stringify(marked)}, not ${songName(n)}`);
}

async function main() {
    const [built] = process.argv.slice(2);
    const port = await freePort();
    const userPort = await freePort();
    const folder = makeProgramFolder(built, port, 0, [
        { name: 'alice', password: 's3cret', port: userPort, access: ['AudioAccess'] }]);
    await writeToneSongs(folder, SONGS);
    const media = path.join(folder, 'Media');
    await Promise.all([21, 22, 23].map((n) => makeSong(media, n, SHORT)));
    const home = path.join(folder, 'Users', 'alice');
    const evens = [];
    for (let n = 2; n <= SONGS; n += 2) evens.push(path.join(media, `song${n}.mp3`));
    fs.writeFileSync(path.join(home, 'Evens.m3u'), evens.join('\r\n') + '\r\n');
    fs.writeFileSync(path.join(home, 'AudioPlayList.lst'), `${path.join(home, 'Evens.m3u')}\r\n`);

    await withServerAndBrowser(folder, port, async (tabA, base, context) => {
        const alerts = [];
        context.on('page', (page) => page.on('dialog', async (dialog) => { alerts.push(dialog.message()); await dialog.dismiss(); }));
        tabA.on('dialog', async (dialog) => { alerts.push(dialog.message()); await dialog.dismiss(); });
        await signIn(tabA, base, 'alice', 's3cret');
        const tabB = await context.newPage();
        await tabB.goto(`${base}/`);
        const player = new TonePlayer(`mmsh://127.0.0.1:${userPort}/`);
        try {
            // A playlist opened in tab B, never played.
            for (const song of [15, 7]) {
                await post(tabA, treeItem(tabA, 'All Audio'));
                await openPlaylist(tabB, 'Evens.m3u');
                await post(tabA, songLink(tabA, song));
                const heard = await waitForSong(player, song);
                assert.ok((await songsShown(tabA)).includes(songName(song)), 'tab A went on showing its library');
                console.log(`playlist in tab B: ${songName(song)} clicked in tab A played (heard ${heard.join(', ')} Hz)`);
            }
            // Tab B's playlist entry still plays from that playlist after tab A's clicks.
            await post(tabB, tabB.locator(`${LIST} td a`, { hasText: exactly('song8.mp3') }));
            await waitForSong(player, 8);
            console.log('playlist in tab B: its entry song8.mp3 played after tab A\'s clicks');

            // Now Playing in tab B.
            await post(tabA, treeItem(tabA, 'All Audio'));
            await post(tabB, treeItem(tabB, 'Now Playing'));
            await post(tabA, songLink(tabA, 12));
            await waitForSong(player, 12);
            assert.ok((await songsShown(tabA)).includes(songName(12)), 'tab A went on showing its library');
            console.log('Now Playing in tab B: Song 12 clicked in tab A played');

            // Songs added while the last one plays: Next, a song's end and Now Playing follow.
            await post(tabA, songLink(tabA, 20));
            await waitForSong(player, 20);
            const numbers = [];
            for (let n = 1; n <= 23; n++) numbers.push(n);
            writeCatalogue(folder, numbers);
            await post(tabA, tabA.locator(NEXT));
            await waitForSong(player, 21);
            await waitForSong(player, 22, SHORT + 15);
            console.log('songs added: Next went on to Song 21 and Song 22 followed at its end');
            const tabC = await newSignIn(context, base);
            await post(tabC, tabC.locator(PAGE_DOWN));
            await post(tabC, songLink(tabC, 21));
            await waitForSong(player, 21);
            await nowPlayingMarks(tabC, 21);
            await post(tabC, tabC.locator(NEXT));
            await waitForSong(player, 22);
            await waitForSong(player, 23, SHORT + 15);
            await nowPlayingMarks(tabC, 23);
            console.log('songs added: in a new sign-in Song 21 played, Now Playing marked it, Next and a song\'s end moved on');

            // Songs 1-5 removed, the rest renumbered from 1.
            writeCatalogue(folder, numbers.slice(5));
            const tabD = await newSignIn(context, base);
            await post(tabD, songLink(tabD, 16));
            await waitForSong(player, 16);
            await post(tabD, tabD.locator(NEXT));
            await waitForSong(player, 17);
            await nowPlayingMarks(tabD, 17);
            await post(tabD, treeItem(tabD, 'All Audio'));
            await post(tabD, songLink(tabD, 21));
            await waitForSong(player, 21);
            await waitForSong(player, 22, SHORT + 15);
            await nowPlayingMarks(tabD, 22);
            console.log('rows renumbered: Song 16 then Next played Song 17, Song 22 followed Song 21, Now Playing marked each');
        } finally {
            player.stop();
        }
        assert.deepStrictEqual(alerts, []);
        console.log('play from the shown list: all steps passed');
    });
}

runTest(main);
