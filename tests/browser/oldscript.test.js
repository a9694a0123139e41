// The page script in a browser that lacks what today's browsers add (fetch, FormData's use,
// closest, dataset, addEventListener, NodeList.forEach), as the oldest browsers served do:
// after the keep-alive has fired (the page's clock run on by ten minutes), clicks still post,
// drop-down menus open for the pointer, tree branches still open and keep their state, and a
// keep-alive whose post fails leaves the page free for the next click.
'use strict';

const assert = require('assert');
const fs = require('fs');
const path = require('path');
const { datapacket, freePort, makeProgramFolder, signIn, runTest, withServerAndBrowser } =
    require('./halvik-server');

const TREE = 'RegionMain.IWLeftRegion.IWTreeView1';
const LIST = 'RegionMain.RegionClient.IWRegion1.iwDBGList';
const LIBRARY = 'RegionMain.RegionClient.IWRegion1.IWDBGrid1';
const KEEP_ALIVE = '10:01';  // the timer's ten minutes, and a second more

// Run in every document before its own scripts: what old browsers never had. Playwright's own
// page helpers need some of these, so the test reads and clicks the page with plain DOM calls
// and the mouse only.
function removeNewerApis() {
    delete window.fetch;
    delete window.FormData;
    delete Element.prototype.closest;
    delete HTMLElement.prototype.dataset;
    delete EventTarget.prototype.addEventListener;
    delete NodeList.prototype.forEach;
}

// Resolves with true when `page` loads a new document within `ms`, false otherwise.
function navigates(page, ms) {
    return page.waitForNavigation({ timeout: ms }).then(() => true, () => false);
}

// The texts of the links inside the element `id`.
function linkTexts(page, id) {
    return page.evaluate((container) => {
        const element = document.getElementById(container);
        if (!element) return [];
        const links = element.getElementsByTagName('a');
        const texts = [];
        for (let i = 0; i < links.length; i++) texts.push(links[i].innerText.trim());
        return texts;
    }, id);
}

// Is an element inside `id` whose class is `className` (or a link whose text is `text`) shown?
function centreOf(page, id, { text, className }) {
    return page.evaluate(([container, wanted, css]) => {
        const element = document.getElementById(container);
        const candidates = element.getElementsByTagName(css ? 'span' : 'a');
        for (let i = 0; i < candidates.length; i++) {
            const each = candidates[i];
            const matches = css ? (' ' + each.className + ' ').indexOf(' ' + css + ' ') >= 0
                                : each.innerText.trim() === wanted;
            if (!matches) continue;
            const box = each.getBoundingClientRect();
            if (box.width === 0 || box.height === 0) return null;
            return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
        }
        return null;
    }, [id, text, className]);
}

async function clickAt(page, id, what) {
    const centre = await centreOf(page, id, what);
    assert.ok(centre, `nothing to click in ${id}: ${JSON.stringify(what)}`);
    await page.mouse.click(centre.x, centre.y);
}

// Clicks and waits for the page the post brings; false when none came.
async function postAt(page, id, what) {
    const arrived = navigates(page, 30000);
    await clickAt(page, id, what);
    return arrived;
}

async function main() {
    const [built] = process.argv.slice(2);
    const port = await freePort();
    const folder = makeProgramFolder(built, port, 0, [
        { name: 'alice', password: 's3cret', port: await freePort(), access: ['AudioAccess'] }]);
    const home = path.join(folder, 'Users', 'alice');
    fs.writeFileSync(path.join(home, 'Evens.m3u'), '/nowhere/two.mp3\r\n/nowhere/four.mp3\r\n');
    fs.writeFileSync(path.join(home, 'AudioPlayList.lst'), `${path.join(home, 'Evens.m3u')}\r\n`);
    fs.writeFileSync(path.join(folder, 'Audio.xml'), datapacket(
        [['Row_ID', 'i4'], ['Artist', 'string', 100], ['Song', 'string', 100], ['Album', 'string', 100],
         ['Year', 'string', 10], ['Genre', 'string', 50], ['Length', 'string', 20], ['FileName', 'string', 300],
         ['FullPath', 'string', 1300]],
        [1, 2, 3].map((n) => ({ Row_ID: n, Artist: `Artist ${n}`, Song: `Song ${n}`, Album: 'Tests', Year: '2026',
                                Genre: 'Test', Length: '00:00:01', FileName: `s${n}.mp3`,
                                FullPath: `/nowhere/s${n}.mp3` }))));
    await withServerAndBrowser(folder, port, async (page, base, context) => {
        const problems = [];
        page.on('pageerror', (error) => problems.push(error.message));
        page.on('dialog', async (dialog) => { problems.push(dialog.message()); await dialog.dismiss(); });
        await page.clock.install();
        await signIn(page, base, 'alice', 's3cret');
        await page.addInitScript(removeNewerApis);
        await page.reload();
        assert.strictEqual(await page.evaluate(() => typeof window.fetch), 'undefined', 'fetch was removed');
        assert.strictEqual(await page.evaluate(() => typeof window.addEventListener), 'undefined');

        // The keep-alive posts in the background and its page replaces the one shown.
        const keptAlive = navigates(page, 30000);
        await page.clock.fastForward(KEEP_ALIVE);
        assert.ok(await keptAlive, 'the keep-alive never brought its page');
        assert.strictEqual(await page.evaluate(() => typeof window.fetch), 'undefined');

        // A click after it posts.
        assert.ok(await postAt(page, TREE, { text: 'Artist' }), 'a click after the keep-alive did nothing');
        assert.deepStrictEqual(await linkTexts(page, LIST), ['Artist 1', 'Artist 2', 'Artist 3']);

        // A menu item with a drop-down opens it for the pointer by script too, as browsers
        // without :hover on list items need.
        const barItem = await page.evaluate(() => {
            const bars = document.getElementsByTagName('ul');
            for (let i = 0; i < bars.length; i++) {
                if ((' ' + bars[i].className + ' ').indexOf(' hvMenuBar ') < 0) continue;
                for (let item = bars[i].firstChild; item; item = item.nextSibling) {
                    if (item.nodeType !== 1 || item.getElementsByTagName('ul').length === 0) continue;
                    item.id = 'hvTestOpens';
                    const box = item.getBoundingClientRect();
                    return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
                }
            }
            return null;
        });
        assert.ok(barItem, 'the menu bar has an item with a drop-down');
        const dropDown = () => page.evaluate(() =>
            document.getElementById('hvTestOpens').getElementsByTagName('ul')[0].style.display);
        await page.mouse.move(barItem.x, barItem.y);
        assert.strictEqual(await dropDown(), 'block', 'the pointer opened no drop-down');
        await page.mouse.move(barItem.x, barItem.y + 400);
        assert.strictEqual(await dropDown(), '');

        // A branch opens by its toggle and stays open across a post.
        assert.strictEqual(await centreOf(page, TREE, { text: 'Evens.m3u' }), null);
        await clickAt(page, TREE, { className: 'hvToggle' });
        assert.ok(await centreOf(page, TREE, { text: 'Evens.m3u' }), 'the toggle opened nothing');
        assert.ok(await postAt(page, TREE, { text: 'Evens.m3u' }), 'a playlist click did nothing');
        assert.ok(await centreOf(page, TREE, { text: 'Evens.m3u' }), 'the branch closed after the post');
        assert.deepStrictEqual(await linkTexts(page, LIST), ['two.mp3', 'four.mp3']);

        // A keep-alive whose post fails leaves the page free.
        await context.route(`${base}/`, (route) => (route.request().method() === 'POST' ? route.abort() : route.fallback()));
        await page.clock.fastForward(KEEP_ALIVE);
        for (let wait = 0; wait < 300 && await page.evaluate(() => window.hvBusy); wait++)
            await new Promise((resolve) => setTimeout(resolve, 100));
        assert.strictEqual(await page.evaluate(() => window.hvBusy), false, 'a failed keep-alive left the page busy');
        await context.unroute(`${base}/`);
        assert.ok(await postAt(page, TREE, { text: 'All Audio' }), 'a click after a failed keep-alive did nothing');
        assert.ok((await linkTexts(page, LIBRARY)).includes('Song 2'));

        assert.deepStrictEqual(problems, []);
        console.log('old script: keep-alive, clicks, drop-downs, tree toggles and a failed keep-alive all passed');
    });
}

runTest(main);
