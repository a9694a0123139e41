// How the pages look in headless Chromium against the real server: the sign-in page has the
// user-name field focused, a bold "Sign In" and the error line red, bold, Arial; the menu
// swaps in its selected-item classes under the pointer; the grids' title rows carry their
// class; the audio page's check boxes keep the blanks of their captions; the TV remote's
// channel box is Arial 8; the log grid is Arial. No page of the audio, video, image and TV
// pages makes a request that fails or logs an error.
'use strict';

const assert = require('assert');
const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { datapacket, freePort, makeProgramFolder, post, barItem, runTest, withServerAndBrowser,
} = require('./halvik-server');
const { addBuiltInLayouts } = require('./remote-layouts');

const LOGIN = 'RegionLogin.IWRegion1';

// One song, one video and one picture in the catalogues, with their category lists.
function makeLibrary(folder) {
    const media = path.join(folder, 'Media');
    fs.mkdirSync(media);
    execFileSync('ffmpeg', ['-v', 'error', '-y', '-f', 'lavfi', '-i', 'testsrc=size=64x48:rate=1:duration=1',
                            '-frames:v', '1', path.join(media, 'look.jpg')]);
    fs.writeFileSync(path.join(folder, 'Audio.xml'), datapacket(
        [['Row_ID', 'i4'], ['Artist', 'string', 100], ['Song', 'string', 100], ['Album', 'string', 100],
         ['Year', 'string', 10], ['Genre', 'string', 50], ['Length', 'string', 20], ['FileName', 'string', 300],
         ['FullPath', 'string', 1300]],
        [{ Row_ID: 1, Artist: 'Plain', Song: 'Gamma', Album: 'Tests', Year: '2026', Genre: 'Test',
           Length: '00:00:20', FileName: 'gamma.mp3', FullPath: path.join(media, 'gamma.mp3') }]));
    fs.writeFileSync(path.join(folder, 'Video.xml'), datapacket(
        [['Row_ID', 'i4'], ['Filename', 'string', 300], ['Category', 'string', 100], ['Length', 'string', 20],
         ['Fullpath', 'string', 1300]],
        [{ Row_ID: 1, Filename: 'clip.avi', Category: 'Clips', Length: '00:00:20', Fullpath: path.join(media, 'clip.avi') }]));
    fs.writeFileSync(path.join(folder, 'Image.xml'), datapacket(
        [['Row_ID', 'i4'], ['Filename', 'string', 300], ['Filesize', 'i4'], ['Category', 'string', 100],
         ['Fullpath', 'string', 1300]],
        [{ Row_ID: 1, Filename: 'look.jpg', Filesize: 1, Category: 'Tests', Fullpath: path.join(media, 'look.jpg') }]));
    for (const [list, line] of [['AudioArtist.c1t', 'Plain'], ['AudioAlbum.c1t', 'Tests'], ['AudioGenre.c1t', 'Test'],
                                ['AudioYear.c1t', '2026'], ['VidCat.c1t', 'Clips'], ['ImgCat.c1t', 'Tests']])
        fs.writeFileSync(path.join(folder, list), `${line}\r\n`);
}

// The computed style of the first element `selector` finds.
function styleOf(page, selector) {
    return page.locator(selector).first().evaluate((element) => {
        const style = getComputedStyle(element);
        return { color: style.color, weight: Number(style.fontWeight), family: style.fontFamily, size: style.fontSize };
    });
}

// Every failed request, error answer and console error of `page` from now on.
function watchFailures(page) {
    const failures = [];
    page.on('requestfailed', (request) => failures.push(`failed: ${request.url()}`));
    page.on('response', (response) => {
        if (response.status() >= 400) failures.push(`${response.status()}: ${response.url()}`);
    });
    page.on('console', (message) => {
        if (message.type() === 'error') failures.push(`console: ${message.text()}`);
    });
    return failures;
}

async function checkSignInPage(page, base) {
    await page.goto(`${base}/`);
    await page.waitForFunction((name) => document.activeElement && document.activeElement.name === name,
                               `${LOGIN}.eUsername`);
    assert.ok((await styleOf(page, 'input[value="Sign In"]')).weight >= 700, 'Sign In is not bold');
    // Typed at once, without a click: the field has the focus.
    await page.keyboard.type('lena');
    await page.fill(`[name="${LOGIN}.ePassword"]`, 'wrong');
    await post(page, page.locator('input[value="Sign In"]'));
    const error = await styleOf(page, 'span:text-is("Invalid Username or Password")');
    assert.strictEqual(error.color, 'rgb(255, 0, 0)');
    assert.ok(error.weight >= 700, 'the error line is not bold');
    assert.match(error.family, /^"?Arial"?$/);
    await page.fill(`[name="${LOGIN}.eUsername"]`, 'lena');
    await page.fill(`[name="${LOGIN}.ePassword"]`, 's3cret');
    await post(page, page.locator('input[value="Sign In"]'));
}

async function checkMenu(page) {
    const audio = page.locator('.hvMenuBar > li > a', { hasText: /^Audio$/ });
    assert.strictEqual(await audio.getAttribute('class'), 'MainMenuStyleMenuItemFont');
    await audio.hover();
    await page.waitForFunction(() => document.querySelector('a.MainMenuStyleSelectedItemFont'));
    await page.locator('.hvMenuBar > li > span', { hasText: /^Options$/ }).hover();
    const setup = page.locator('.hvSubMenu a', { hasText: /^Setup$/ });
    await setup.hover();
    assert.strictEqual(await setup.getAttribute('class'), 'SubMenuStyleSelectedItemFont');
    assert.strictEqual(await audio.getAttribute('class'), 'MainMenuStyleMenuItemFont');
}

async function checkMediaPage(page, repeat, shuffle) {
    assert.ok(await page.locator('tr.DataGridTitleFont').count() > 0, 'no grid title row has its class');
    assert.strictEqual(await page.locator('label[for$="ckRepeat_box"]').innerText(), repeat);
    assert.strictEqual(await page.locator('label[for$="ckShuffle_box"]').innerText(), shuffle);
}

async function main() {
    const [built] = process.argv.slice(2);
    const port = await freePort();
    const folder = makeProgramFolder(built, port, 0, [{ name: 'lena', password: 's3cret',
        access: ['AudioAccess', 'VideoAccess', 'ImageAccess', 'TVAccess', 'AdminAccess'] }]);
    makeLibrary(folder);
    addBuiltInLayouts(folder);
    await withServerAndBrowser(folder, port, async (page, base) => {
        const failures = watchFailures(page);
        await checkSignInPage(page, base);
        await checkMenu(page);
        await checkMediaPage(page, 'Repeat     ', 'Shuffle     ');

        await barItem(page, 'Video');
        await checkMediaPage(page, 'Repeat', 'Shuffle');

        await barItem(page, 'Images');
        await page.waitForFunction(() => [...document.images].every((img) => img.complete));
        assert.ok(await page.locator('img[src*="%24IMGLX"]').count() > 0, 'no thumbnail shown');

        await barItem(page, 'TV Tuner');
        assert.ok(await page.locator('tr.DataGridTitleFont').count() > 0, 'the TV grid titles have no class');
        const channelBox = await styleOf(page, 'input[type="text"][name^="RegionMain.RegionLeft.Remote"]');
        assert.match(channelBox.family, /^"?Arial"?$/);
        // 8 points are 10.67 CSS pixels.
        assert.ok(Math.abs(parseFloat(channelBox.size) - (8 * 96) / 72) < 0.01, `the channel box is ${channelBox.size}`);
        await page.waitForFunction(() => [...document.images].every((img) => img.complete && img.naturalWidth > 0));

        // The browser's own request for the icon is answered, not refused (asked outside the
        // page: the test browser's request routing fails a page's own fetch of that path).
        const icon = (await page.request.get(`${base}/favicon.ico`)).status();
        assert.ok(icon === 204 || icon === 200, `/favicon.ico answered ${icon}`);
        assert.deepStrictEqual(failures, []);

        await barItem(page, 'Admin');
        await post(page, page.locator('.hvTree a', { hasText: /^Log$/ }));
        const log = await styleOf(page, '[id="RegionMain.RegionClient.RegionLog.dbglog"] td');
        assert.match(log.family, /^"?Arial"?$/);
        console.log('page look: all steps passed');
    });
}

runTest(main);
