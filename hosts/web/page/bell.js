// The bell through Web Audio: each tone at the moment on the audio clock the host scheduled it
// (hosts/shared/bell.h), at the page's own loudness. The context runs only while a tone sounds,
// and never in a hidden tab or with the sound off.
import { remember, remembered } from "./storage.js";

// How long after its last tone the audio context is suspended: a running one keeps the
// browser's audio service busy for nothing.
const kSilenceBeforeSuspendMs = 500;
const kBellLevel = 0.08;
// How many of the latest tones the page keeps for the browser test to look at.
const kMostKept = 16;

let audio = null;
let silenceTimer = null;
let soundingUntil = 0; // on the audio clock, the end of the latest tone

export const bells = {
    soundOn: remembered("sound") !== "0",
    rung: 0,
    tones: [], // the start, on the audio clock, of the latest bells sounded
    audio: () => (audio === null ? "none" : audio.state),
};

function suspendWhenSilent() {
    clearTimeout(silenceTimer);
    silenceTimer = null;
    if (audio === null) {
        return;
    }
    const left = Math.max(0, soundingUntil - audio.currentTime) * 1000;
    silenceTimer = setTimeout(() => {
        silenceTimer = null;
        if (audio.state === "running" && audio.currentTime >= soundingUntil) {
            audio.suspend();
        } else if (audio.state === "running") {
            suspendWhenSilent();
        }
    }, left + kSilenceBeforeSuspendMs);
}

function suspendNow() {
    if (audio !== null && audio.state === "running") {
        clearTimeout(silenceTimer);
        silenceTimer = null;
        audio.suspend();
    }
}

// Browsers let a page sound only after the user has done something on it: the context is made
// then, and from then on it runs only while a tone sounds.
export function startAudio() {
    if (document.hidden || !bells.soundOn || audio !== null) {
        return;
    }
    const AudioContext = window.AudioContext || window.webkitAudioContext;
    if (AudioContext === undefined) {
        return;
    }
    audio = new AudioContext();
    suspendWhenSilent();
}

export function switchSound() {
    bells.soundOn = !bells.soundOn;
    remember("sound", bells.soundOn ? "1" : "0");
    if (!bells.soundOn) {
        suspendNow();
    }
}

// The audio clock in seconds, or -1 while the page may not sound.
export function audioTime() {
    return audio !== null && bells.soundOn && !document.hidden && audio.state !== "closed"
        ? audio.currentTime
        : -1;
}

// A bell the program rang, to sound at `start` on the audio clock as the host scheduled it:
// after the tone before it and a silence, or not at all (below 0) when it came before the page
// could sound or in a flood of bells.
export function bell(start, lengthSeconds, fadeSeconds, frequencyHz) {
    bells.rung += 1;
    if (start < 0 || audio === null || !bells.soundOn) {
        return;
    }
    // The clock stood still while the context was suspended; the tone comes when it runs.
    if (audio.state === "suspended") {
        audio.resume();
    }
    soundingUntil = Math.max(soundingUntil, start + lengthSeconds);
    suspendWhenSilent();
    const tone = audio.createOscillator();
    const gain = audio.createGain();
    tone.type = "square";
    tone.frequency.value = frequencyHz;
    gain.gain.setValueAtTime(0, start);
    gain.gain.linearRampToValueAtTime(kBellLevel, start + fadeSeconds);
    gain.gain.setValueAtTime(kBellLevel, start + lengthSeconds - fadeSeconds);
    gain.gain.linearRampToValueAtTime(0, start + lengthSeconds);
    tone.connect(gain).connect(audio.destination);
    tone.start(start);
    tone.stop(start + lengthSeconds);
    bells.tones.push(start);
    if (bells.tones.length > kMostKept) {
        bells.tones.shift();
    }
}

// A hidden tab does not sound.
document.addEventListener("visibilitychange", () => {
    if (document.hidden) {
        suspendNow();
    }
});
