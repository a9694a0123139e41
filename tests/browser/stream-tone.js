// What a personal stream plays, told by its tone: a song list in which every song is a sine of
// its own frequency, and the frequency a player on the stream hears, counted from the sound
// ffmpeg reads over mmsh://.
'use strict';

const { execFile, spawn } = require('child_process');
const fs = require('fs');
const path = require('path');
const { datapacket } = require('./halvik-server');

// Song n (from 1) sounds at 200 + 10 n Hz, so neighbours lie 10 Hz apart.
const toneOf = (n) => 200 + 10 * n;
const songName = (n) => `Song ${String(n).padStart(2, '0')}`;

// `count` songs of `seconds` each under Media/, with the audio catalogue naming them in order;
// made by ffmpeg, four at a time.
async function writeToneSongs(folder, count, seconds = 60) {
    const media = path.join(folder, 'Media');
    fs.mkdirSync(media, { recursive: true });
    const rows = [];
    const make = (n) => new Promise((resolve, reject) => {
        execFile('ffmpeg', ['-v', 'error', '-y', '-f', 'lavfi', '-i',
                            `sine=frequency=${toneOf(n)}:duration=${seconds}:sample_rate=22050`,
                            '-ac', '1', '-c:a', 'libmp3lame', '-b:a', '32k', path.join(media, `song${n}.mp3`)],
                 (error) => (error ? reject(error) : resolve()));
    });
    for (let first = 1; first <= count; first += 4) {
        const batch = [];
        for (let n = first; n < first + 4 && n <= count; n++) batch.push(make(n));
        await Promise.all(batch);
    }
    for (let n = 1; n <= count; n++) {
        rows.push({ Row_ID: n, Artist: `Artist ${n % 5}`, Song: songName(n), Album: 'Tones', Year: '2026',
                    Genre: 'Test', Length: `00:0${Math.floor(seconds / 60)}:00`, FileName: `song${n}.mp3`,
                    FullPath: path.join(media, `song${n}.mp3`) });
    }
    const fields = [['Row_ID', 'i4'], ['Artist', 'string', 100], ['Song', 'string', 100],
                    ['Album', 'string', 100], ['Year', 'string', 10], ['Genre', 'string', 50],
                    ['Length', 'string', 20], ['FileName', 'string', 300], ['FullPath', 'string', 1300]];
    fs.writeFileSync(path.join(folder, 'Audio.xml'), datapacket(fields, rows));
}

const RATE = 16000;
const WINDOW = RATE / 2;  // samples in one reading: half a second

// The frequency of `samples` (16-bit mono at RATE), from their zero crossings.
function frequencyOf(samples) {
    let crossings = 0;
    for (let i = 1; i < samples.length; i++)
        if ((samples[i - 1] < 0) !== (samples[i] < 0)) crossings++;
    return crossings / 2 / (samples.length / RATE);
}

// A player that stays on the stream at `url` (ffmpeg over mmsh://, connecting again whenever
// the stream is not there or drops it) and keeps the newest half second of what it hears.
class TonePlayer {
    constructor(url) {
        this.url = url;
        this.window = new Int16Array(WINDOW);
        this.heardSamples = 0;  // since the start, across connections
        this.stopped = false;
        this.connect();
    }

    connect() {
        if (this.stopped) return;
        this.child = spawn('ffmpeg', ['-v', 'error', '-i', this.url, '-ac', '1', '-ar', String(RATE), '-f', 's16le', '-'],
                           { stdio: ['ignore', 'pipe', 'ignore'] });
        let odd = Buffer.alloc(0);
        this.child.stdout.on('data', (chunk) => {
            const bytes = Buffer.concat([odd, chunk]);
            const whole = bytes.length - (bytes.length % 2);
            odd = bytes.subarray(whole);
            for (let i = 0; i < whole; i += 2) {
                this.window[this.heardSamples % WINDOW] = bytes.readInt16LE(i);
                this.heardSamples++;
            }
        });
        this.child.on('exit', () => { if (!this.stopped) setTimeout(() => this.connect(), 250); });
    }

    // The tone of the newest half second once `since` samples have been heard; null before.
    toneAfter(since) {
        if (this.heardSamples < since + WINDOW) return null;
        const ordered = new Int16Array(WINDOW);
        for (let i = 0; i < WINDOW; i++) ordered[i] = this.window[(this.heardSamples + i) % WINDOW];
        return frequencyOf(ordered);
    }

    stop() {
        this.stopped = true;
        if (this.child) this.child.kill('SIGKILL');
    }
}

// Waits until `player` hears song `n` (its tone within 4 Hz, in two half seconds one after the
// other: a reading across the change of song lies between two tones) and returns the tones
// heard on the way; throws with them after `seconds`.
async function waitForSong(player, n, seconds = 30) {
    const heard = [];
    const deadline = Date.now() + seconds * 1000;
    let agreeing = 0;
    let next = player.heardSamples;
    while (Date.now() < deadline) {
        const tone = player.toneAfter(next);
        if (tone === null) {
            await new Promise((resolve) => setTimeout(resolve, 100));
            continue;
        }
        next = player.heardSamples;
        heard.push(Math.round(tone));
        agreeing = Math.abs(tone - toneOf(n)) <= 4 ? agreeing + 1 : 0;
        if (agreeing === 2) return heard;
    }
    throw new Error(`the stream never played ${songName(n)} (${toneOf(n)} Hz); heard ${JSON.stringify(heard)}`);
}

module.exports = { toneOf, songName, writeToneSongs, TonePlayer, waitForSong };
