// What a page keeps across its own post-backs in headless Chromium against the real server: a
// branch of the audio page's tree that the user opened stays open (the playlist clicked in it
// stays in view, with a name holding an accent, markup and quotes shown as text), and one the
// user closed again stays closed. Enter in the search box searches, as the search button does,
// with a text holding an accent, an ampersand and a quote kept as typed. The pop-up player
// opens from the address the browser is using, where its session's cookie goes with it. The
// controls of the pages stand within their own bounds, so none covers another.
'use strict';

const assert = require('assert');
const fs = require('fs');
const path = require('path');
const { datapacket, freePort, makeProgramFolder, post, barItem, signIn, runTest, withServerAndBrowser,
} = require('./halvik-server');

const PLAYLIST = 'Mix é & <"q">.m3u';
const SONGS = [['Café & "Noir"', 'cafe.mp3'], ['Gamma', 'gamma.mp3']];

// Pairs of visible controls of the page whose boxes overlap.
function overlappingControls(page) {
    return page.evaluate(() => {
        const controls = [...document.querySelectorAll('input, select, textarea, img')].filter((e) => {
            const box = e.getBoundingClientRect();
            return e.type !== 'hidden' && box.width > 0 && box.height > 0;
        });
        const overlaps = [];
        controls.forEach((a, i) => controls.slice(i + 1).forEach((b) => {
            const p = a.getBoundingClientRect();
            const q = b.getBoundingClientRect();
            if (Math.min(p.right, q.right) - Math.max(p.left, q.left) > 0.5 &&
                Math.min(p.bottom, q.bottom) - Math.max(p.top, q.top) > 0.5)
                overlaps.push(`${a.name || a.id} / ${b.name || b.id}`);
        }));
        return overlaps;
    });
}

async function main() {
    const [built] = process.argv.slice(2);
    const port = await freePort();
    const userPort = await freePort();
    const folder = makeProgramFolder(built, port, 0, [
        { name: 'alice', password: 's3cret', port: userPort, access: ['AudioAccess', 'ImageAccess', 'AdminAccess'] }]);
    const home = path.join(folder, 'Users', 'alice');
    fs.writeFileSync(path.join(home, PLAYLIST), '#EXTM3U\n/nowhere/one.mp3\n/nowhere/two.mp3\n');
    fs.writeFileSync(path.join(home, 'AudioPlayList.lst'), `${path.join(home, PLAYLIST)}\r\n`);
    fs.writeFileSync(path.join(folder, 'Audio.xml'), datapacket(
        [['Row_ID', 'i4'], ['Artist', 'string', 100], ['Song', 'string', 100], ['Album', 'string', 100],
         ['Year', 'string', 10], ['Genre', 'string', 50], ['Length', 'string', 20], ['FileName', 'string', 300],
         ['FullPath', 'string', 1300]],
        SONGS.map(([song, file], i) => ({ Row_ID: i + 1, Artist: 'Tests', Song: song, Album: 'Tests', Year: '2026',
                                          Genre: 'Test', Length: '00:00:01', FileName: file,
                                          FullPath: `/nowhere/${file}` }))));
    await withServerAndBrowser(folder, port, async (page, base, context) => {
        const problems = [];
        page.on('pageerror', (error) => problems.push(error.message));
        page.on('dialog', async (dialog) => { problems.push(dialog.message()); await dialog.dismiss(); });
        await signIn(page, base, 'alice', 's3cret');

        const tree = page.locator('[id="RegionMain.IWLeftRegion.IWTreeView1"]');
        const playlist = tree.locator('a', { hasText: 'Mix é' });
        const toggle = tree.locator('.hvToggle');
        assert.strictEqual(await playlist.isVisible(), false);
        await toggle.click();
        assert.strictEqual(await playlist.innerText(), PLAYLIST);

        // The clicked playlist's entries are listed and the playlist itself stays in view.
        await post(page, playlist);
        const entries = page.locator('[id="RegionMain.RegionClient.IWRegion1.iwDBGList"] td a');
        assert.deepStrictEqual(await entries.allInnerTexts(), ['one.mp3', 'two.mp3']);
        assert.ok(await playlist.isVisible(), 'the opened branch closed after the post-back');
        assert.strictEqual(await toggle.innerText(), '-');

        // Another item's click leaves the branch open; closed by hand, it stays closed.
        await post(page, tree.locator('a', { hasText: /^Artist$/ }));
        assert.ok(await playlist.isVisible(), 'the opened branch closed after another item was clicked');
        await toggle.click();
        await post(page, tree.locator('a', { hasText: /^All Audio$/ }));
        assert.strictEqual(await playlist.isVisible(), false);
        assert.strictEqual(await toggle.innerText(), '+');

        // Enter in the search box runs the search.
        const search = '[name="RegionMain.frameNaviGrid.IWFrameRegion.IWESearch"]';
        const library = page.locator('[id="RegionMain.RegionClient.IWRegion1.IWDBGrid1"] td a');
        await page.fill(search, 'é & "N');
        await Promise.all([page.waitForNavigation(), page.press(search, 'Enter')]);
        assert.strictEqual(await page.inputValue(search), 'é & "N');
        assert.deepStrictEqual(await library.allInnerTexts(), [SONGS[0][0], SONGS[0][1]]);

        const [popup] = await Promise.all([context.waitForEvent('page'),
                                           page.locator('a', { hasText: 'Popup Player' }).click()]);
        await popup.waitForLoadState();
        assert.ok(popup.url().startsWith(`${base}/files/`), popup.url());
        assert.match(await popup.content(), new RegExp(`mms://[^/"]+:${userPort}/`));
        await popup.close();

        for (const caption of ['Audio', 'Images', 'Admin']) {
            await barItem(page, caption);
            assert.deepStrictEqual(await overlappingControls(page), [], caption);
        }

        assert.deepStrictEqual(problems, []);
        console.log('page state: all steps passed');
    });
}

runTest(main);
