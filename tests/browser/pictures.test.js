// The image library and desktop snapshot pages in headless Chromium against the real server in
// a temporary program folder (run under xvfb-run, whose screen the snapshot copies): sign in,
// see a page of thumbnails of a generated picture folder, click one and see the full picture,
// page down, see a file named with markup as text, take a snapshot of a screen painted one
// colour, and find the snapshot refused to a stranger and to another user's session.
'use strict';

const { execFileSync } = require('child_process');
const assert = require('assert');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const {
    datapacket, freePort, makeProgramFolder, startHalvik, launchChromium, post, barItem, signIn, endRun, runTest,
} = require('./halvik-server');

const IMAGE_FIELDS = [['Row_ID', 'i4'], ['Filename', 'string', 300], ['Filesize', 'i4'],
                      ['Category', 'string', 100], ['Fullpath', 'string', 1300]];

// A picture of one colour, width x height (even: ffmpeg rounds odd widths down), written by ffmpeg.
function solidPicture(file, colour, width, height) {
    execFileSync('ffmpeg', ['-loglevel', 'error', '-y', '-f', 'lavfi', '-i',
                            `color=c=0x${colour}:s=${width}x${height}`, '-frames:v', '1', file]);
}

const MARKUP_NAME = '"><img src=x onerror=alert(1)>.png';

function makePictureFolder(built, port) {
    const folder = makeProgramFolder(built, port, 0,
                                     [{ name: 'alice', password: 's3cret', access: ['ImageAccess', 'DesktopAccess'] },
                                      { name: 'bob', password: 's3cret', access: ['DesktopAccess'] }]);
    fs.writeFileSync(path.join(folder, 'Users', 'alice', 'uConfig.ini'),
                     '[Trelk]\r\nDeskTopWidth=200\r\nDesktopHeight=150\r\nDeskTopJpegQuality=90\r\n');

    // Fifteen pictures: p1..p14 in two folders, and one named with markup.
    const pictures = path.join(folder, 'pictures');
    fs.mkdirSync(path.join(pictures, 'a'), { recursive: true });
    fs.mkdirSync(path.join(pictures, 'b'), { recursive: true });
    const rows = [];
    for (let i = 1; i <= 15; i++) {
        const name = i === 15 ? MARKUP_NAME : `p${i}.${i % 2 ? 'jpg' : 'png'}`;
        const file = path.join(pictures, i <= 7 ? 'a' : 'b', name);
        solidPicture(file, (i * 0x110d07).toString(16).padStart(6, '0').slice(-6), 64 + 2 * i, 48);
        rows.push({ Row_ID: i, Filename: name, Filesize: fs.statSync(file).size,
                    Category: i <= 7 ? 'Garden' : 'Kitchen', Fullpath: file });
    }
    fs.writeFileSync(path.join(folder, 'Image.xml'), datapacket(IMAGE_FIELDS, rows));
    return folder;
}

// The loaded picture's size and the colour at its centre.
async function pictureOf(locator) {
    await locator.evaluate((img) => img.complete ? null : new Promise((r) => { img.onload = r; }));
    return locator.evaluate((img) => {
        const canvas = document.createElement('canvas');
        canvas.width = img.naturalWidth;
        canvas.height = img.naturalHeight;
        const context = canvas.getContext('2d');
        context.drawImage(img, 0, 0);
        const [r, g, b] = context.getImageData(img.naturalWidth >> 1, img.naturalHeight >> 1, 1, 1).data;
        return { width: img.naturalWidth, height: img.naturalHeight, rgb: [r, g, b] };
    });
}

function getStatus(url) {
    return new Promise((resolve, reject) => {
        http.get(url, (response) => { response.resume(); resolve(response.statusCode); }).on('error', reject);
    });
}

function near(actual, expected, tolerance) {
    return actual.every((value, i) => Math.abs(value - expected[i]) <= tolerance);
}

async function main() {
    const [built] = process.argv.slice(2);
    const port = await freePort();
    const folder = makePictureFolder(built, port);
    // The screen the snapshot copies: xvfb-run's, painted one colour; without one it is black.
    const screen = process.env.DISPLAY ? [0x20, 0xa0, 0x40] : [0, 0, 0];
    if (process.env.DISPLAY) execFileSync('xsetroot', ['-solid', '#20a040']);
    const profiles = [];
    const contexts = [];
    async function newContext() {
        const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'halvik-chromium-'));
        profiles.push(profile);
        const context = await launchChromium(profile);
        contexts.push(context);
        return context;
    }
    let child;
    try {
        child = await startHalvik(folder, port, {}, { keepDisplay: true });
        const base = `http://127.0.0.1:${port}`;
        const context = await newContext();
        const page = context.pages()[0] || await context.newPage();
        const alerts = [];
        page.on('dialog', async (dialog) => { alerts.push(dialog.message()); await dialog.dismiss(); });

        // Images is alice's first page: 3 rows of 4 thumbnails (the app theme), 80 x 80 each.
        await signIn(page, base, 'alice', 's3cret');
        const thumbs = page.locator('[id="RegionMain.RegionLeft.thumbGrid"] a img');
        assert.strictEqual(await thumbs.count(), 12);
        for (let i = 0; i < 12; i++) {
            const thumb = await pictureOf(thumbs.nth(i));
            assert.deepStrictEqual([thumb.width, thumb.height], [80, 80]);
        }

        // A click shows the picture itself at its own size (p2 is 68 x 48).
        await post(page, thumbs.nth(1));
        const shown = page.locator('[id="RegionMain.RegionClient.imglibFile"]');
        assert.match(await shown.getAttribute('src'), /^\/files\/%24IMGL[0-9a-f]{16}\.png$/);
        const full = await pictureOf(shown);
        assert.deepStrictEqual([full.width, full.height], [68, 48]);
        assert.ok(near(full.rgb, [0x22, 0x1a, 0x0e], 2), `picture colour ${full.rgb}`);

        // Page Down from the clicked picture: rows 14 and 15, the second named with markup,
        // which stands as text in the thumbnail's alternative text and runs nothing.
        await post(page, page.locator('[id="RegionMain.frameNaviGrid1.IWFrameRegion.imgfPageDown"]'));
        assert.strictEqual(await thumbs.count(), 2);
        assert.strictEqual(await thumbs.nth(1).getAttribute('alt'), MARKUP_NAME);
        assert.strictEqual(await page.locator('img[src="x"]').count(), 0);
        await post(page, thumbs.nth(1));
        assert.strictEqual((await pictureOf(shown)).width, 94);

        // Desktop: a snapshot of the screen at alice's 200 x 150.
        await barItem(page, 'Desktop');
        await post(page, page.locator('[id="RegionMain.IWRegion1.iwImgSnap"]'));
        const snapshot = page.locator('[id="RegionMain.IWRegion2.iwDesktopfile"]');
        const snapshotUrl = await snapshot.getAttribute('src');
        assert.match(snapshotUrl, /^\/files\/%24Dskalice\d+\.jpg$/);
        const snap = await pictureOf(snapshot);
        assert.deepStrictEqual([snap.width, snap.height], [200, 150]);
        assert.ok(near(snap.rgb, screen, 6), `snapshot colour ${snap.rgb}, screen ${screen}`);

        // The snapshot is alice's session's alone.
        assert.strictEqual((await context.request.get(base + snapshotUrl)).status(), 200);
        assert.strictEqual(await getStatus(base + snapshotUrl), 403);
        const other = await newContext();
        const bobPage = other.pages()[0] || await other.newPage();
        await signIn(bobPage, base, 'bob', 's3cret');
        assert.ok(await bobPage.locator('[id="RegionMain.IWRegion1.iwImgSnap"]').count());
        assert.strictEqual((await other.request.get(base + snapshotUrl)).status(), 403);

        assert.deepStrictEqual(alerts, []);
        console.log('pictures: all steps passed');
    } finally {
        await endRun({ contexts, child, folders: [...profiles, folder] });
    }
}

runTest(main);
