// Each of the four programs, started in a program folder where saves were cut short, removes
// the temporary files those saves left of the files it writes (category lists, thumbnails and
// picture copies, pop-up pages, lists, playlist files, layouts and remote pictures, data
// files), and leaves foreign .tmp files and the other programs' leftovers alone.
'use strict';

const assert = require('assert');
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { freePort, makeProgramFolder, startHalvik, stopHalvik, runTest } = require('./halvik-server');

const TOKEN = '.00000000deadbeef.tmp';
const FOREIGN = ['notes.tmp', 'Files/report.tmp', `.unknown.dat${TOKEN}`, `Files/.help.htm${TOKEN}`,
                 'Remotes/images/draft.tmp'];

function leftover(file) {
    return path.join(path.dirname(file), `.${path.basename(file)}${TOKEN}`);
}

const OWNERS = [
    { program: 'Halvik',
      removes: ['AudioArtist.c1t', 'VidCat.c1t', 'ImgCat.c1t', 'Audio.xml', 'Files/$IMGLX0011223344556677_80x80.bmp',
                'Files/$IMGL0011223344556677.jpg', 'Files/$aud1001.htm', 'Files/RemTemp/0chb_1.gif',
                'Users/dave/AudioPlayList.lst', 'Users/dave/uConfig.ini'],
      keeps: ['Remotes/Tuner.rml', 'playlists/party.m3u'] },
    { program: 'Shelvor',
      removes: ['AudioAlbum.c1t', 'AudioGenre.c1t', 'AudioYear.c1t', 'VidCat.c1t', 'ImgCat.c1t', 'Video.xml'],
      keeps: ['Files/$IMGLX0011223344556677_80x80.bmp', 'Users/dave/AudioPlayList.lst'] },
    { program: 'Ostrel',
      removes: ['Users.xml', 'Users/dave/AudioPlayList.lst', 'Users/dave/VideoPlayList.lst', 'playlists/party.m3u'],
      keeps: ['playlists/other.m3u', 'AudioArtist.c1t', 'Files/$aud1001.htm'] },
    { program: 'Kestrom',
      removes: ['Remotes/Tuner.rml', 'Remotes/Tuner.rmc', 'Remotes/images/chb_1.gif'],
      keeps: ['Files/RemTemp/0chb_1.gif', 'Audio.xml', 'Users/dave/uConfig.ini'] },
];

function write(folder, name, text) {
    fs.mkdirSync(path.dirname(path.join(folder, name)), { recursive: true });
    fs.writeFileSync(path.join(folder, name), text);
}

// Lays out the owner's leftovers, the ones it must keep and the foreign files.
function layOut(folder, owner) {
    write(folder, 'Users/dave/AudioPlayList.lst', `${path.join(folder, 'playlists', 'party.m3u')}\r\n`);
    const kept = [...FOREIGN, ...owner.keeps.map(leftover)];
    for (const name of kept) write(folder, name, 'stays');
    for (const file of owner.removes) write(folder, leftover(file), 'torn');
    return kept;
}

async function until(what, condition, seconds = 60) {
    const deadline = Date.now() + seconds * 1000;
    while (!condition()) {
        if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
        await new Promise((r) => setTimeout(r, 100));
    }
}

// Starts a desktop program of the folder without a display.
function startDesktopProgram(folder, program) {
    const env = { ...process.env, QT_QPA_PLATFORM: 'offscreen', XDG_RUNTIME_DIR: path.join(folder, '.runtime'),
                  XDG_CONFIG_HOME: path.join(folder, '.config') };
    delete env.DISPLAY;
    delete env.WAYLAND_DISPLAY;
    return spawn(path.join(folder, program), [], { cwd: folder, env, stdio: 'ignore' });
}

async function stopProgram(child) {
    if (child.exitCode !== null || child.signalCode !== null) return;
    const exited = new Promise((resolve) => child.on('exit', resolve));
    child.kill('SIGKILL');
    await exited;
}

async function checkOwner(built, owner) {
    let folder;
    let child;
    try {
        if (owner.program === 'Halvik') {
            const port = await freePort();
            folder = makeProgramFolder(built, port, 0, [{ name: 'dave', password: 'pw', access: [] }]);
            const kept = layOut(folder, owner);
            child = await startHalvik(folder, port);
            await until(`${owner.program} to clear its leftovers`,
                        () => owner.removes.every((file) => !fs.existsSync(path.join(folder, leftover(file)))));
            for (const name of kept) assert.ok(fs.existsSync(path.join(folder, name)), `${owner.program} removed ${name}`);
            await stopHalvik(child);
            child = undefined;
        } else {
            folder = fs.mkdtempSync(path.join(os.tmpdir(), 'halvik-leftovers-'));
            fs.copyFileSync(path.join(built, owner.program), path.join(folder, owner.program));
            fs.chmodSync(path.join(folder, owner.program), 0o755);
            fs.mkdirSync(path.join(folder, '.runtime'), { mode: 0o700 });
            const kept = layOut(folder, owner);
            child = startDesktopProgram(folder, owner.program);
            await until(`${owner.program} to clear its leftovers`,
                        () => owner.removes.every((file) => !fs.existsSync(path.join(folder, leftover(file)))));
            for (const name of kept) assert.ok(fs.existsSync(path.join(folder, name)), `${owner.program} removed ${name}`);
        }
    } finally {
        if (child) await stopProgram(child);
        if (folder) fs.rmSync(folder, { recursive: true, force: true });
    }
}

async function main() {
    const [built] = process.argv.slice(2);
    for (const owner of OWNERS) await checkOwner(built, owner);
    console.log('leftovers: every program cleared its own');
}

runTest(main);
