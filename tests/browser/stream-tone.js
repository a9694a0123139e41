// What a personal stream plays, told by its tone: a song list in which every song is a sine of
// its own frequency, and the frequency a player hears on the stream, counted from the sound
// ffmpeg reads over mmsh://.
'use strict';

const { execFile, execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { datapacket } = require('./halvik-server');

// Song n (from 1) sounds at 200 + 10 n Hz, so neighbours lie 10 Hz apart.
const toneOf = (n) => 200 + 10 * n;
const songName = (n) => `Song ${String(n).padStart(2, '0')}`;

// `count` songs of `seconds` each under Media/, with the audio catalogue naming them in order.
function writeToneSongs(folder, count, seconds = 60) {
    const media = path.join(folder, 'Media');
    fs.mkdirSync(media, { recursive: true });
    const rows = [];
    for (let n = 1; n <= count; n++) {
        const file = path.join(media, `song${n}.mp3`);
        execFileSync('ffmpeg', ['-v', 'error', '-y', '-f', 'lavfi', '-i',
                                `sine=frequency=${toneOf(n)}:duration=${seconds}:sample_rate=22050`,
                                '-ac', '1', '-c:a', 'libmp3lame', '-b:a', '32k', file], { stdio: 'inherit' });
        rows.push({ Row_ID: n, Artist: `Artist ${n % 5}`, Song: songName(n), Album: 'Tones', Year: '2026',
                    Genre: 'Test', Length: `00:0${Math.floor(seconds / 60)}:00`, FileName: `song${n}.mp3`,
                    FullPath: file });
    }
    const fields = [['Row_ID', 'i4'], ['Artist', 'string', 100], ['Song', 'string', 100],
                    ['Album', 'string', 100], ['Year', 'string', 10], ['Genre', 'string', 50],
                    ['Length', 'string', 20], ['FileName', 'string', 300], ['FullPath', 'string', 1300]];
    fs.writeFileSync(path.join(folder, 'Audio.xml'), datapacket(fields, rows));
}

// The frequency of what `url` plays now (0.7 s of it), from its zero crossings; null when no
// sound came.
function heardTone(url) {
    return new Promise((resolve) => {
        execFile('ffmpeg', ['-v', 'error', '-i', url, '-t', '1', '-ac', '1', '-ar', '16000', '-f', 's16le', '-'],
                 { encoding: 'buffer', timeout: 15000, maxBuffer: 1 << 20 }, (error, stdout) => {
            // The first 0.3 s are left out: a player joins at the stream's last key point.
            const samples = [];
            for (let i = 9600; i + 1 < stdout.length; i += 2) samples.push(stdout.readInt16LE(i));
            if (samples.length < 8000) {
                resolve(null);
                return;
            }
            let crossings = 0;
            for (let i = 1; i < samples.length; i++)
                if ((samples[i - 1] < 0) !== (samples[i] < 0)) crossings++;
            resolve(crossings / 2 / (samples.length / 16000));
        });
    });
}

// Waits until the stream at `url` plays song `n` (its tone) and
// returns the tones heard on the way; throws with them after `seconds`.
// (Within 4 Hz, twice in a row: a reading across the change of song lies between two tones.)
async function waitForSong(url, n, seconds = 30) {
    const heard = [];
    const deadline = Date.now() + seconds * 1000;
    let agreeing = 0;
    while (Date.now() < deadline) {
        const tone = await heardTone(url);
        heard.push(tone === null ? null : Math.round(tone));
        agreeing = tone !== null && Math.abs(tone - toneOf(n)) <= 4 ? agreeing + 1 : 0;
        if (agreeing === 2) return heard;
    }
    throw new Error(`the stream never played ${songName(n)} (${toneOf(n)} Hz); heard ${JSON.stringify(heard)}`);
}

module.exports = { toneOf, songName, writeToneSongs, heardTone, waitForSong };
