// Two tabs of one browser against the real server: the second tab opened on the server's
// address shows the signed-in page, clicks alternating between the tabs all work, a link from
// another site keeps the session while a post from there carries no cookie and does nothing,
// and signing out in one tab ends the session for the other.
'use strict';

const assert = require('assert');
const { aliceProgramFolder, post, barItem, signIn, runTest, withServerAndBrowser } = require('./halvik-server');

const USERNAME_FIELD = '[name="RegionLogin.IWRegion1.eUsername"]';

// What each bar item shows, so that a click can be seen to have landed.
const PAGES = [
    { item: 'Admin', shows: async (page) => /Connected Time/.test(await page.locator('body').innerText()) },
    { item: 'Images', shows: async (page) => (await page.locator('[id="RegionMain.RegionLeft.thumbGrid"]').count()) > 0 },
    { item: 'Camera', shows: async (page) => /Profile/.test(await page.locator('body').innerText()) },
];

async function signedInPage(page) {
    return (await page.locator('.hvMenuBar').count()) > 0 && (await page.locator(USERNAME_FIELD).count()) === 0;
}

// The post a bar item's link makes: its event and argument.
async function barItemPost(page, caption) {
    const onclick = await page.locator('.hvMenuBar > li > a', { hasText: new RegExp(`^${caption}$`) })
        .getAttribute('onclick');
    const [, event, argument] = onclick.match(/hvPost\('([^']*)','([^']*)'\)/);
    return { event, argument };
}

// A page of another site (another loopback address, answered by the test itself) with a form
// that posts `fields` to the server and a plain link to it.
function otherSitePage(base, fields) {
    const inputs = Object.entries(fields)
        .map(([name, value]) => `<input type="hidden" name="${name}" value="${value}">`).join('');
    return `<!DOCTYPE html><html><body>
        <form id="forged" method="post" action="${base}/" enctype="multipart/form-data">${inputs}
        <button id="send" type="submit">Send</button></form>
        <a id="link" href="${base}/">Halvik</a></body></html>`;
}

async function main() {
    const [built] = process.argv.slice(2);
    const { folder, port } = await aliceProgramFolder(built);
    await withServerAndBrowser(folder, port, async (first, base, context) => {
        const alerts = [];
        context.on('page', (page) => page.on('dialog', async (dialog) => {
            alerts.push(dialog.message());
            await dialog.dismiss();
        }));
        first.on('dialog', async (dialog) => { alerts.push(dialog.message()); await dialog.dismiss(); });
        await signIn(first, base, 'alice', 's3cret');
        assert.ok(await signedInPage(first), 'the first tab signed in');

        const second = await context.newPage();
        await second.goto(`${base}/`);
        assert.ok(await signedInPage(second), 'a second tab on the address shows the signed-in page');

        for (let click = 0; click < 10; click++) {
            const tab = click % 2 === 0 ? first : second;
            const target = PAGES[click % PAGES.length];
            await barItem(tab, target.item);
            assert.ok(await signedInPage(tab), `click ${click + 1} (${target.item}) kept the session`);
            assert.ok(await target.shows(tab), `click ${click + 1} opened ${target.item}`);
        }

        // Another site: its page posts the first tab's own token and Sign Out event, which would
        // end the session if the cookie came along; it does not, so the post finds no session.
        const signOut = await barItemPost(first, 'Sign Out');
        const token = await first.locator('input[name="_token"]').inputValue();
        const otherSite = `http://127.0.0.2:${port}`;
        await context.route(`${otherSite}/**`, (route) => route.fulfill({
            contentType: 'text/html',
            body: otherSitePage(base, { _token: token, _event: signOut.event, _arg: signOut.argument }),
        }));
        const visitor = await context.newPage();
        await visitor.goto(`${otherSite}/`);
        await Promise.all([visitor.waitForNavigation(), visitor.click('#send')]);
        assert.match(await visitor.locator('body').innerText(), /expired/,
                     'a post from another site came with the session cookie');
        // A link from there is a plain navigation: the session's page comes up.
        await visitor.goto(`${otherSite}/`);
        await Promise.all([visitor.waitForNavigation(), visitor.click('#link')]);
        assert.ok(await signedInPage(visitor), 'a link from another site lost the session');
        await visitor.close();
        await barItem(first, 'Admin');
        assert.ok(await PAGES[0].shows(first), 'the session lived on after the forged post');

        // Signing out in one tab ends the session for both.
        await barItem(first, 'Sign Out');
        assert.match(first.url(), /\/files\/logout1\.htm$/);
        await barItem(second, 'Images');
        assert.ok(!(await signedInPage(second)), 'the other tab is still signed in after Sign Out');
        await second.goto(`${base}/`);
        assert.strictEqual(await second.locator(USERNAME_FIELD).count(), 1, 'no sign-in form after Sign Out');

        assert.deepStrictEqual(alerts, []);
        console.log('tabs: all steps passed');
    });
}

runTest(main);
