// Halvik's web sessions in headless Chromium against the real server in a temporary program
// folder: sign in, land on the first permitted page, open every menu item the user may see,
// switch the colour theme and see the page change colour, open help, sign out and land on
// the sign-out page.
'use strict';

const assert = require('assert');
const { aliceProgramFolder, post, barItem, signIn, runTest, withServerAndBrowser } = require('./halvik-server');

// Opens a drop-down item: hover its menu, then click it.
async function menuItem(page, menu, item) {
    await page.locator('.hvMenuBar > li', { hasText: menu }).first().hover();
    await post(page, page.locator('.hvSubMenu a', { hasText: new RegExp(`^${item}$`) }).first());
}

async function main() {
    const [built] = process.argv.slice(2);
    const { folder, port } = await aliceProgramFolder(built);
    await withServerAndBrowser(folder, port, async (page, base) => {
        const alerts = [];
        page.on('dialog', async (dialog) => { alerts.push(dialog.message()); await dialog.dismiss(); });
        await signIn(page, base, 'alice', 's3cret');
        assert.ok(await page.locator('[id="RegionMain.RegionLeft.thumbGrid"]').count());

        const bar = await page.locator('.hvMenuBar > li').allInnerTexts();
        const captions = bar.map((text) => text.split('\n')[0].trim());
        assert.deepStrictEqual(captions, ['Images', 'Camera', 'Options', 'Admin', 'Help', 'Sign Out']);

        await barItem(page, 'Camera');
        assert.match(await page.locator('body').innerText(), /Profile/);
        await barItem(page, 'Images');
        assert.ok(await page.locator('[id="RegionMain.RegionLeft.thumbGrid"]').count());
        await barItem(page, 'Admin');
        assert.match(await page.locator('body').innerText(), /Connected Time/);
        await menuItem(page, 'Options', 'Setup');
        assert.ok(await page.locator('input[value="Save"]').isVisible());
        // The theme is chosen before Help's items open their viewer frame beside the menu, so
        // nothing lies in the pointer's way to the nested item.
        const colour = () => page.evaluate(() => getComputedStyle(document.body).backgroundColor);
        const before = await colour();
        await page.locator('.hvMenuBar > li', { hasText: 'Options' }).first().hover();
        await page.locator('.hvSubMenu li', { hasText: 'Skins' }).first().hover();
        const night = page.locator('.hvSubMenu a', { hasText: /^Night$/ });
        await night.waitFor({ state: 'visible' });
        await post(page, night);
        const after = await colour();
        assert.notStrictEqual(after, before);
        assert.strictEqual(after, 'rgb(32, 36, 48)');

        await menuItem(page, 'Help', 'About');
        assert.match(await page.locator('iframe').getAttribute('src'), /files\/about\.htm$/);
        // The browser reaches nothing but this server: the Home item's address is never fetched.
        await menuItem(page, 'Help', 'Home');

        await menuItem(page, 'Help', 'Help');
        const frame = page.frameLocator('iframe');
        assert.match(await frame.locator('h1').innerText(), /Using Halvik/);

        await barItem(page, 'Sign Out');
        assert.match(page.url(), /\/files\/logout1\.htm$/);
        assert.match(await page.locator('h1').innerText(), /You have signed out/);

        assert.deepStrictEqual(alerts, []);
        console.log('sessions: all steps passed');
    });
}

runTest(main);
