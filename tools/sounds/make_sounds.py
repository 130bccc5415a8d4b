#!/usr/bin/env python3
"""Synthesises the game's sounds into content/sounds/ (a WAV and its descriptor each).

Everything is made here from sine, square and noise voices with simple envelopes; nothing is
sampled or downloaded. The output is deterministic: the noise comes from a fixed-seed linear
congruential generator, so running the script again rewrites byte-identical files.

    python3 tools/sounds/make_sounds.py [OUTPUT_DIR]
"""

import json
import math
import struct
import sys
import wave
from pathlib import Path

RATE = 22050       # effects
MUSIC_RATE = 16000  # the loop is long and soft; a lower rate keeps the file small
TAU = 2.0 * math.pi


class Noise:
    """White noise in [-1, 1] from a 32-bit LCG (Numerical Recipes constants)."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (1664525 * self.state + 1013904223) & 0xFFFFFFFF
        return self.state / 2147483648.0 - 1.0


def note(name):
    """Frequency of a note such as 'A4' or 'C#5'."""
    names = {"C": -9, "C#": -8, "D": -7, "D#": -6, "E": -5, "F": -4, "F#": -3, "G": -2,
             "G#": -1, "A": 0, "A#": 1, "B": 2}
    pitch, octave = name[:-1], int(name[-1])
    return 440.0 * 2.0 ** ((names[pitch] + 12 * (octave - 4)) / 12.0)


def silence(seconds, rate=RATE):
    return [0.0] * int(seconds * rate)


def mix(into, sound, at_seconds, gain=1.0, rate=RATE):
    start = int(at_seconds * rate)
    need = start + len(sound)
    if len(into) < need:
        into.extend([0.0] * (need - len(into)))
    for i, s in enumerate(sound):
        into[start + i] += s * gain
    return into


def envelope(i, n, attack, rate=RATE, curve=4.0):
    """A short linear attack, then an exponential-ish decay to zero at the end."""
    t = i / rate
    a = min(1.0, t / attack) if attack > 0 else 1.0
    return a * (1.0 - i / n) ** curve


def tone(freq, seconds, shape="sine", attack=0.005, curve=3.0, vibrato=0.0, slide=0.0,
         rate=RATE, harmonics=None):
    n = int(seconds * rate)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / rate
        f = freq * (1.0 + slide * t / seconds) * (1.0 + vibrato * math.sin(TAU * 5.5 * t))
        phase += TAU * f / rate
        if shape == "square":
            v = 0.6 * math.tanh(4.0 * math.sin(phase))
        elif shape == "triangle":
            v = 2.0 / math.pi * math.asin(math.sin(phase))
        else:
            v = math.sin(phase)
        if harmonics:
            for k, g in harmonics:
                v += g * math.sin(k * phase)
        out.append(v * envelope(i, n, attack, rate, curve))
    return out


def noise_burst(seconds, seed, lowpass=0.2, attack=0.002, curve=2.0, rate=RATE):
    n = int(seconds * rate)
    gen = Noise(seed)
    out, y = [], 0.0
    for i in range(n):
        # One-pole low-pass; its cutoff falls over the sound, so bursts darken as they fade.
        k = lowpass * (1.0 - 0.7 * i / n)
        y += k * (gen.next() - y)
        out.append(y * envelope(i, n, attack, rate, curve))
    return out


def normalise(samples, peak):
    top = max(1e-9, max(abs(s) for s in samples))
    return [s * peak / top for s in samples]


def write(directory, name, samples, rate=RATE, peak=0.8):
    samples = normalise(samples, peak)
    path = directory / f"{name}.wav"
    with wave.open(str(path), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        frames = b"".join(struct.pack("<h", int(round(max(-1.0, min(1.0, s)) * 32767)))
                          for s in samples)
        w.writeframes(frames)
    (directory / f"{name}.json").write_text(json.dumps({"type": "AudioClip"}) + "\n")


# --- the sounds -------------------------------------------------------------------------------

def rail_click():
    # A soft wooden tick: a damped high sine over a breath of noise.
    click = tone(1800, 0.045, attack=0.001, curve=6.0)
    return mix(click, noise_burst(0.03, 11, lowpass=0.5, curve=5.0), 0, 0.4)


def board():
    # A quick rising "hop".
    return tone(520, 0.16, attack=0.004, curve=2.0, slide=0.9, harmonics=[(2, 0.2)])


def horn():
    # Two detuned reedy voices a third apart: the classic two-tone train horn.
    out = []
    for f in (note("A3"), note("C#4")):
        for detune in (0.997, 1.003):
            mix(out, tone(f * detune, 0.75, shape="square", attack=0.04, curve=0.6), 0, 0.25)
    return out


def chime():
    # Two bell partials, a fifth apart, the second a little later.
    out = tone(note("E6"), 0.45, attack=0.002, curve=3.0, harmonics=[(2.76, 0.25)])
    return mix(out, tone(note("B6"), 0.4, attack=0.002, curve=3.0, harmonics=[(2.76, 0.2)]),
               0.07, 0.8)


def crash():
    # A low thump, a long rumble of dark noise and a bright crackle on top.
    out = tone(70, 0.5, attack=0.002, curve=2.0, slide=-0.5)
    mix(out, noise_burst(1.1, 23, lowpass=0.08, curve=1.6), 0, 1.6)
    mix(out, noise_burst(0.35, 29, lowpass=0.6, curve=3.0), 0.01, 0.5)
    return out


def fanfare():
    # A rising major arpeggio and a held chord.
    out = []
    steps = ["C5", "E5", "G5"]
    for i, n in enumerate(steps):
        mix(out, tone(note(n), 0.22, shape="triangle", attack=0.005, curve=1.5,
                      harmonics=[(2, 0.3)]), 0.12 * i, 0.7)
    for n in ("C5", "E5", "G5", "C6"):
        mix(out, tone(note(n), 1.0, shape="triangle", attack=0.01, curve=1.8, vibrato=0.004,
                      harmonics=[(2, 0.25)]), 0.38, 0.4)
    return out


def fail_sting():
    # Two falling, slightly sour notes.
    out = tone(note("D#4"), 0.35, shape="square", attack=0.01, curve=1.5, slide=-0.05)
    return mix(out, tone(note("A3"), 0.6, shape="square", attack=0.01, curve=1.8, slide=-0.08),
               0.3, 1.0)


def ui_tap():
    return tone(900, 0.06, attack=0.001, curve=5.0, harmonics=[(2, 0.15)])


def music():
    # Eight seconds at 120 bpm: a soft plucked bass and a music-box melody over I-vi-IV-V,
    # shaped so that the end runs straight into the beginning.
    rate = MUSIC_RATE
    beat = 0.5
    out = silence(8.0, rate)
    chords = [("C3", "E4", "G4"), ("A2", "C4", "E4"), ("F2", "A3", "C4"), ("G2", "B3", "D4")]
    melody = ["E5", "G5", "C6", "G5", "E5", "A5", "C6", "A5",
              "F5", "A5", "C6", "A5", "D5", "G5", "B5", "G5"]
    for bar, (bass, third, fifth) in enumerate(chords):
        t0 = bar * 4 * beat
        for b in range(4):
            mix(out, tone(note(bass), 0.45, attack=0.01, curve=2.0, rate=rate,
                          harmonics=[(2, 0.3)]), t0 + b * beat, 0.5, rate)
        for b in (1, 3):
            for n in (third, fifth):
                mix(out, tone(note(n), 0.3, shape="triangle", attack=0.01, curve=2.5, rate=rate),
                    t0 + b * beat, 0.18, rate)
    for i, n in enumerate(melody):
        mix(out, tone(note(n), 0.48, attack=0.003, curve=3.5, rate=rate, harmonics=[(3, 0.1)]),
            i * beat, 0.3, rate)
    length = int(8.0 * rate)
    # Tails that ring past the end wrap round to the start, so the loop has no seam.
    for i in range(length, len(out)):
        out[i - length] += out[i]
    return out[:length]


SOUNDS = {
    "RailClick": (rail_click, RATE, 0.35),
    "Board": (board, RATE, 0.5),
    "Horn": (horn, RATE, 0.7),
    "PickUpChime": (chime, RATE, 0.6),
    "Crash": (crash, RATE, 0.9),
    "Fanfare": (fanfare, RATE, 0.75),
    "FailSting": (fail_sting, RATE, 0.6),
    "UITap": (ui_tap, RATE, 0.45),
    "MusicLoop": (music, MUSIC_RATE, 0.35),
}


def main():
    root = Path(__file__).resolve().parents[2]
    directory = Path(sys.argv[1]) if len(sys.argv) > 1 else root / "content" / "sounds"
    directory.mkdir(parents=True, exist_ok=True)
    for name, (make, rate, peak) in SOUNDS.items():
        write(directory, name, make(), rate, peak)
        print(f"{directory / name}.wav")


if __name__ == "__main__":
    main()
