// Halvik's web sessions in headless Chromium against the real server in a temporary program
// folder: sign in, land on the first permitted page, open every menu item the user may see,
// switch the colour theme and see the page change colour, open help, sign out and land on
// the sign-out page.
'use strict';

const assert = require('assert');
const { freePort, makeProgramFolder, withServer, post, menuItem, barItem, runMain } = require('./halvik-server');

async function main() {
    const [built] = process.argv.slice(2);
    const port = await freePort();
    const folder = makeProgramFolder(built, port, await freePort(), {
        Username: 'alice', password: 's3cret', ImageAccess: 'TRUE', CameraAccess: 'TRUE', AdminAccess: 'TRUE' });
    await withServer(folder, port, async (page, base) => {
        const alerts = [];
        page.on('dialog', async (dialog) => { alerts.push(dialog.message()); await dialog.dismiss(); });
        await page.goto(`${base}/`);

        await page.fill('[name="RegionLogin.IWRegion1.eUsername"]', 'alice');
        await page.fill('[name="RegionLogin.IWRegion1.ePassword"]', 's3cret');
        await post(page, page.locator('input[value="Sign In"]'));
        assert.match(await page.locator('body').innerText(), /The Images page is not available/);

        const bar = await page.locator('.hvMenuBar > li').allInnerTexts();
        const captions = bar.map((text) => text.split('\n')[0].trim());
        assert.deepStrictEqual(captions, ['Images', 'Camera', 'Options', 'Admin', 'Help', 'Sign Out']);

        for (const caption of ['Camera', 'Admin', 'Images']) {
            await barItem(page, caption);
            assert.match(await page.locator('body').innerText(),
                         new RegExp(`The ${caption} page is not available`));
        }
        await menuItem(page, 'Options', 'Setup');
        assert.ok(await page.locator('input[value="Save"]').isVisible());
        await menuItem(page, 'Help', 'About');
        assert.match(await page.locator('iframe').getAttribute('src'), /files\/about\.htm$/);
        await menuItem(page, 'Help', 'Home');

        const colour = () => page.evaluate(() => getComputedStyle(document.body).backgroundColor);
        const before = await colour();
        await page.locator('.hvMenuBar > li', { hasText: 'Options' }).first().hover();
        await page.locator('.hvSubMenu li', { hasText: 'Skins' }).first().hover();
        await post(page, page.locator('.hvSubMenu a', { hasText: /^Night$/ }));
        const after = await colour();
        assert.notStrictEqual(after, before);
        assert.strictEqual(after, 'rgb(32, 36, 48)');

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

runMain(main);
