// The audio and video pages in headless Chromium against the built server, with a library of
// tagged MP3 files and a short video made by ffmpeg: sign in, open Audio, pick an artist whose
// tag holds markup and quotes (shown as text, filtering as a value), play a song and hear it
// with ffprobe on the user's stream, step to the next song and see Now Playing mark it, then
// play a video on the same stream.
'use strict';

const assert = require('assert');
const { execFile, execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { datapacket, freePort, makeProgramFolder, post, barItem, signIn, runTest, withServerAndBrowser,
} = require('./halvik-server');

const ODD_ARTIST = `<script>window.hacked=1</script> O'Neil "Q"`;
const SONGS = [
    { Artist: ODD_ARTIST, Song: 'Alpha', file: 'alpha.mp3' },
    { Artist: ODD_ARTIST, Song: 'Beta', file: 'beta.mp3' },
    { Artist: 'Plain', Song: 'Gamma', file: 'gamma.mp3' },
];

function ffmpeg(args) {
    execFileSync('ffmpeg', ['-v', 'error', '-y', ...args], { stdio: 'inherit' });
}

// Tagged MP3 files and one short video, with the catalogues and category lists naming them.
function makeLibrary(folder) {
    const media = path.join(folder, 'Media');
    fs.mkdirSync(media);
    for (const song of SONGS) {
        ffmpeg(['-f', 'lavfi', '-i', 'sine=frequency=440:duration=20', '-ac', '2', '-c:a', 'libmp3lame',
                '-id3v2_version', '3', '-metadata', `artist=${song.Artist}`, '-metadata', `title=${song.Song}`,
                path.join(media, song.file)]);
    }
    ffmpeg(['-f', 'lavfi', '-i', 'sine=frequency=440:duration=20', '-f', 'lavfi',
            '-i', 'testsrc=size=320x240:rate=25:duration=20', '-c:v', 'mpeg4', '-q:v', '5', '-c:a', 'mp3',
            '-shortest', path.join(media, 'clip.avi')]);
    const audioFields = [['Row_ID', 'i4'], ['Artist', 'string', 100], ['Song', 'string', 100],
                         ['Album', 'string', 100], ['Year', 'string', 10], ['Genre', 'string', 50],
                         ['Length', 'string', 20], ['FileName', 'string', 300], ['FullPath', 'string', 1300]];
    fs.writeFileSync(path.join(folder, 'Audio.xml'), datapacket(audioFields, SONGS.map((song, i) => ({
        Row_ID: i + 1, Artist: song.Artist, Song: song.Song, Album: 'Tests', Year: '2026', Genre: 'Test',
        Length: '00:00:20', FileName: song.file, FullPath: path.join(media, song.file) }))));
    fs.writeFileSync(path.join(folder, 'Video.xml'), datapacket(
        [['Row_ID', 'i4'], ['Filename', 'string', 300], ['Category', 'string', 100], ['Length', 'string', 20],
         ['Fullpath', 'string', 1300]],
        [{ Row_ID: 1, Filename: 'clip.avi', Category: 'Clips', Length: '00:00:20',
           Fullpath: path.join(media, 'clip.avi') }]));
}

// The codec names ffprobe reads from `url`, or '' when it cannot open it.
function probe(url) {
    return new Promise((resolve) => {
        execFile('ffprobe', ['-v', 'error', '-show_entries', 'stream=codec_name', '-of', 'csv=p=0', url],
                 { timeout: 10000 }, (error, stdout) => resolve(error ? '' : stdout));
    });
}

async function eventually(what, condition, seconds = 15) {
    const deadline = Date.now() + seconds * 1000;
    for (;;) {
        if (await condition()) return;
        if (Date.now() > deadline) throw new Error(`${what}: not within ${seconds} s`);
        await new Promise((r) => setTimeout(r, 250));
    }
}

const byId = (id) => `[id="${id}"]`;
const exactly = (text) => new RegExp(`^${text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$`);

async function main() {
    const [built] = process.argv.slice(2);
    const port = await freePort();
    const userPort = await freePort();
    const folder = makeProgramFolder(built, port, await freePort(), [
        { name: 'alice', password: 's3cret', port: userPort, access: ['AudioAccess', 'VideoAccess'] }]);
    makeLibrary(folder);
    await withServerAndBrowser(folder, port, async (page, base) => {
        const alerts = [];
        page.on('dialog', async (dialog) => { alerts.push(dialog.message()); await dialog.dismiss(); });
        await signIn(page, base, 'alice', 's3cret');

        const tree = (caption) => page.locator(`${byId('RegionMain.IWLeftRegion.IWTreeView1')} a`,
                                               { hasText: exactly(caption) });
        const list = byId('RegionMain.RegionClient.IWRegion1.iwDBGList');
        const library = byId('RegionMain.RegionClient.IWRegion1.IWDBGrid1');
        const button = (name) => page.locator(byId(`RegionMain.frameNaviGrid.IWFrameRegion.${name}`));
        const stream = `mmsh://127.0.0.1:${userPort}/`;

        await post(page, tree('Artist'));
        const artists = await page.locator(`${list} td a`).allInnerTexts();
        assert.deepStrictEqual(artists, [ODD_ARTIST, 'Plain']);
        assert.strictEqual(await page.evaluate(() => window.hacked), undefined, 'a tag ran as script');

        await post(page, page.locator(`${list} td a`, { hasText: 'O\'Neil' }));
        const songs = async () => (await page.locator(`${library} td a`).allInnerTexts())
            .filter((text) => !text.endsWith('.mp3'));
        assert.deepStrictEqual(await songs(), ['Alpha', 'Beta']);

        await post(page, page.locator(`${library} td a`, { hasText: exactly('Alpha') }));
        // The server's LAN address for a client on this machine, and the user's port.
        assert.match(await page.locator(byId('RegionMain.IWRegion2.IWURL1')).innerText(),
                     new RegExp(`^mms://[^/]+:${userPort}/$`));
        await eventually('ffprobe hears the song', async () => (await probe(stream)) === 'wmav2\n');

        // Next steps the stream; Now Playing follows it and marks the playing row.
        await post(page, button('imgfNext'));
        const marked = () => page.locator(`${library} tr[style*="background-color"]`).allInnerTexts();
        await eventually('Now Playing marks the next song', async () => {
            await post(page, tree('Now Playing'));
            const rows = await marked();
            return rows.length === 1 && rows[0].includes('Beta');
        });

        await barItem(page, 'Video');
        const videos = byId('RegionMain.RegionClient.IWDBGrid1');
        await post(page, page.locator(`${videos} td a`, { hasText: exactly('clip.avi') }));
        await eventually('ffprobe sees the video', async () => (await probe(stream)).includes('wmv2'));

        assert.deepStrictEqual(alerts, []);
        console.log('audio and video pages: all steps passed');
    });
}

runTest(main);
