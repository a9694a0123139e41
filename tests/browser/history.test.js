// Back, Forward and Reload against the real server in headless Chromium: every click lands on an
// address of its own, so Audio, Video, Images, then Back twice and Forward once show Video,
// Audio and Video, each loaded again by a GET (never the browser's "Confirm Form Resubmission"),
// a reload runs no event twice, Back after a Page Down shows the list where it stood before, and
// a song clicked on a page reached by Back plays.
'use strict';

const assert = require('assert');
const { freePort, makeProgramFolder, post, barItem, signIn, runTest, withServerAndBrowser } =
    require('./halvik-server');
const { songName, writeToneSongs, TonePlayer, waitForSong } = require('./stream-tone');

const byId = (id) => `[id="${id}"]`;
const LIBRARY = byId('RegionMain.RegionClient.IWRegion1.IWDBGrid1');

// Which page a tab shows, by what only that page has.
async function shownPage(page) {
    if (await page.locator(LIBRARY).count()) return 'Audio';
    if (await page.locator(byId('RegionMain.RegionClient.IWDBGrid1')).count()) return 'Video';
    if (await page.locator(byId('RegionMain.RegionLeft.thumbGrid')).count()) return 'Images';
    return `none (${page.url()})`;
}

async function songsShown(page) {
    return (await page.locator(`${LIBRARY} td a`).allInnerTexts()).filter((text) => /^Song \d+$/.test(text));
}

// A history step: the page it loads must come by a GET of the server's own answer.
async function historyStep(page, step) {
    const response = await step();
    assert.ok(response, 'the step loaded a page');
    assert.strictEqual(response.request().method(), 'GET', `${response.url()} was loaded again by a GET`);
    assert.strictEqual(response.status(), 200);
    return shownPage(page);
}

async function main() {
    const [built] = process.argv.slice(2);
    const port = await freePort();
    const userPort = await freePort();
    const folder = makeProgramFolder(built, port, await freePort(), [
        { name: 'alice', password: 's3cret', port: userPort, access: ['AudioAccess', 'VideoAccess', 'ImageAccess'] }]);
    await writeToneSongs(folder, 30);
    await withServerAndBrowser(folder, port, async (page, base) => {
        const alerts = [];
        page.on('dialog', async (dialog) => { alerts.push(dialog.message()); await dialog.dismiss(); });
        await signIn(page, base, 'alice', 's3cret');
        const shown = [];
        for (const item of ['Audio', 'Video', 'Images']) {
            await barItem(page, item);
            assert.strictEqual(await shownPage(page), item);
            assert.match(page.url(), /\/\?v=[0-9a-f]+$/, 'a click lands on an address of its own');
            shown.push(page.url());
        }
        assert.strictEqual(new Set(shown).size, 3);

        const steps = [];
        steps.push(await historyStep(page, () => page.goBack()));
        steps.push(await historyStep(page, () => page.goBack()));
        steps.push(await historyStep(page, () => page.goForward()));
        assert.deepStrictEqual(steps, ['Video', 'Audio', 'Video']);
        console.log(`history: Back, Back, Forward showed ${steps.join(', ')}`);

        // A reload shows the page again and runs nothing: Page Down stays one page down.
        assert.strictEqual(await historyStep(page, () => page.goBack()), 'Audio');
        await post(page, page.locator(byId('RegionMain.frameNaviGrid.IWFrameRegion.imgfPageDown')));
        assert.strictEqual((await songsShown(page))[0], songName(21));
        assert.strictEqual(await historyStep(page, () => page.reload()), 'Audio');
        assert.strictEqual((await songsShown(page))[0], songName(21), 'a reload paged down again');

        // Back shows the list as that page showed it, and a song clicked there plays.
        assert.strictEqual(await historyStep(page, () => page.goBack()), 'Audio');
        assert.strictEqual((await songsShown(page))[0], songName(1), 'Back showed the list where that page stood');
        const song = (await songsShown(page))[2];
        const player = new TonePlayer(`mmsh://127.0.0.1:${userPort}/`);
        let heard;
        try {
            await post(page, page.locator(`${LIBRARY} td a`, { hasText: new RegExp(`^${song}$`) }));
            heard = await waitForSong(player, Number(song.slice(5)));
        } finally {
            player.stop();
        }
        console.log(`history: ${song}, clicked on a page reached by Back, played (tones heard ${heard.join(', ')} Hz)`);

        assert.deepStrictEqual(alerts, []);
        console.log('history: all steps passed');
    });
}

runTest(main);
