// Halvik's web sessions in headless Chromium against the real server in a temporary program
// folder: sign in, land on the first permitted page, open every menu item the user may see,
// switch the colour theme and see the page change colour, open help, sign out and land on
// the sign-out page.
'use strict';

const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { passwordHash, datapacket, freePort, waitForListening, USER_FIELDS, post, launchChromium,
        newProgramFolder, startHalvik, cleanUp } = require('./halvik-server');

function makeProgramFolder(built, port, sslPort) {
    const folder = newProgramFolder(built, 'halvik-sessions-', port, sslPort);
    const user = { UserID: 1001, Username: 'alice', userpassword: passwordHash('s3cret'),
                   UserActive: 'TRUE', Port: 0 };
    for (const [name, type] of USER_FIELDS.slice(12)) user[name] = 'FALSE';
    user.ImageAccess = 'TRUE';
    user.CameraAccess = 'TRUE';
    user.AdminAccess = 'TRUE';
    fs.writeFileSync(path.join(folder, 'Users.xml'), datapacket(USER_FIELDS, [user]));
    fs.mkdirSync(path.join(folder, 'Users', 'alice'), { recursive: true });
    return folder;
}

// Opens a drop-down item: hover its menu, then click it.
async function menuItem(page, menu, item) {
    await page.locator('.hvMenuBar > li', { hasText: menu }).first().hover();
    await post(page, page.locator('.hvSubMenu a', { hasText: new RegExp(`^${item}$`) }).first());
}

async function barItem(page, caption) {
    await post(page, page.locator('.hvMenuBar > li > a', { hasText: new RegExp(`^${caption}$`) }));
}

async function main() {
    const [built] = process.argv.slice(2);
    const port = await freePort();
    const folder = makeProgramFolder(built, port, await freePort());
    const child = startHalvik(folder, {});
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'halvik-chromium-'));
    let context;
    try {
        await waitForListening(port, child);
        context = await launchChromium(profile);
        const page = context.pages()[0] || await context.newPage();
        const alerts = [];
        page.on('dialog', async (dialog) => { alerts.push(dialog.message()); await dialog.dismiss(); });
        const base = `http://127.0.0.1:${port}`;
        await page.goto(`${base}/`);

        await page.fill('[name="RegionLogin.IWRegion1.eUsername"]', 'alice');
        await page.fill('[name="RegionLogin.IWRegion1.ePassword"]', 's3cret');
        await post(page, page.locator('input[value="Sign In"]'));
        assert.match(await page.locator('body').innerText(), /The Images page is not available/);

        const bar = await page.locator('.hvMenuBar > li').allInnerTexts();
        const captions = bar.map((text) => text.split('\n')[0].trim());
        assert.deepStrictEqual(captions, ['Images', 'Camera', 'Options', 'Admin', 'Help', 'Sign Out']);

        await barItem(page, 'Camera');
        assert.match(await page.locator('body').innerText(), /Profile/);
        for (const caption of ['Admin', 'Images']) {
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
    } finally {
        await cleanUp(context, child, profile, folder);
    }
}

main().catch((error) => {
    console.error(error);
    process.exit(1);
});
