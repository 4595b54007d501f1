// QR codes of the page's links, made in the page: byte mode, error correction level M (a
// seventh of the code may be lost, as to glare on a projector's screen), the smallest version
// 1-40 that holds the text, and of the eight masks the one of least penalty.
//
// qrModules(text) gives the modules as rows of booleans (true is dark), without the quiet zone,
// or null for a text longer than version 40 holds.

// Level M, by version (index 0 unused): the error correction codewords of each block and the
// number of blocks.
const kEccPerBlock = [
    -1, 10, 16, 26, 18, 24, 16, 18, 22, 22, 26, 30, 22, 22, 24, 24, 28, 28, 26, 26, 26, 26, 28, 28,
    28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28,
];
const kBlocks = [
    -1, 1, 1, 1, 2, 2, 4, 4, 4, 5, 5, 5, 8, 9, 9, 10, 10, 11, 13, 14, 16, 17, 17, 18, 20, 21, 23,
    25, 26, 28, 29, 31, 33, 35, 37, 38, 40, 43, 45, 47, 49,
];
const kLevelMBits = 0; // the format's two bits for level M

// The modules left for data and error correction once the patterns are drawn.
function rawDataModules(version) {
    let modules = (16 * version + 128) * version + 64;
    if (version >= 2) {
        const alignments = Math.floor(version / 7) + 2;
        modules -= (25 * alignments - 10) * alignments - 55;
        if (version >= 7) {
            modules -= 36;
        }
    }
    return modules;
}

const dataCodewords = (version) =>
    Math.floor(rawDataModules(version) / 8) - kEccPerBlock[version] * kBlocks[version];

// Multiplication in GF(2^8) modulo x^8 + x^4 + x^3 + x^2 + 1.
function multiply(x, y) {
    let z = 0;
    for (let i = 7; i >= 0; --i) {
        z = (z << 1) ^ ((z >>> 7) * 0x11d);
        z ^= ((y >>> i) & 1) * x;
    }
    return z;
}

// The Reed-Solomon generator polynomial of `degree`, its leading 1 left out.
function divisor(degree) {
    const result = new Array(degree).fill(0);
    result[degree - 1] = 1;
    let root = 1;
    for (let i = 0; i < degree; ++i) {
        for (let j = 0; j < degree; ++j) {
            result[j] = multiply(result[j], root);
            if (j + 1 < degree) {
                result[j] ^= result[j + 1];
            }
        }
        root = multiply(root, 0x02);
    }
    return result;
}

function remainder(data, generator) {
    const result = new Array(generator.length).fill(0);
    for (const byte of data) {
        const factor = byte ^ result.shift();
        result.push(0);
        generator.forEach((coefficient, i) => {
            result[i] ^= multiply(coefficient, factor);
        });
    }
    return result;
}

// The data codewords of `bytes` in byte mode, padded to the version's capacity.
function dataBits(bytes, version) {
    const bits = [];
    const put = (value, length) => {
        for (let i = length - 1; i >= 0; --i) {
            bits.push((value >>> i) & 1);
        }
    };
    put(0b0100, 4);
    put(bytes.length, version <= 9 ? 8 : 16);
    bytes.forEach((byte) => put(byte, 8));
    const capacity = dataCodewords(version) * 8;
    put(0, Math.min(4, capacity - bits.length));
    put(0, (8 - (bits.length % 8)) % 8);
    const codewords = [];
    for (let i = 0; i < bits.length; i += 8) {
        codewords.push(bits.slice(i, i + 8).reduce((byte, bit) => (byte << 1) | bit, 0));
    }
    for (let pad = 0xec; codewords.length < capacity / 8; pad ^= 0xec ^ 0x11) {
        codewords.push(pad);
    }
    return codewords;
}

// The codewords split into blocks, each with its error correction, and interleaved.
function interleaved(data, version) {
    const blocks = kBlocks[version];
    const eccLength = kEccPerBlock[version];
    const raw = Math.floor(rawDataModules(version) / 8);
    const shortBlocks = blocks - (raw % blocks);
    const shortLength = Math.floor(raw / blocks);
    const generator = divisor(eccLength);
    const all = [];
    for (let i = 0, at = 0; i < blocks; ++i) {
        const length = shortLength - eccLength + (i < shortBlocks ? 0 : 1);
        const block = data.slice(at, at + length);
        at += length;
        const ecc = remainder(block, generator);
        if (i < shortBlocks) {
            block.push(0);
        }
        all.push(block.concat(ecc));
    }
    const result = [];
    for (let i = 0; i < all[0].length; ++i) {
        all.forEach((block, j) => {
            if (i !== shortLength - eccLength || j >= shortBlocks) {
                result.push(block[i]);
            }
        });
    }
    return result;
}

function alignmentPositions(version, size) {
    if (version === 1) {
        return [];
    }
    const count = Math.floor(version / 7) + 2;
    const step = Math.floor((version * 8 + count * 3 + 5) / (count * 4 - 4)) * 2;
    const result = [6];
    for (let position = size - 7; result.length < count; position -= step) {
        result.splice(1, 0, position);
    }
    return result;
}

const kMasks = [
    (x, y) => (x + y) % 2 === 0,
    (x, y) => y % 2 === 0,
    (x) => x % 3 === 0,
    (x, y) => (x + y) % 3 === 0,
    (x, y) => (Math.floor(x / 3) + Math.floor(y / 2)) % 2 === 0,
    (x, y) => ((x * y) % 2) + ((x * y) % 3) === 0,
    (x, y) => (((x * y) % 2) + ((x * y) % 3)) % 2 === 0,
    (x, y) => (((x + y) % 2) + ((x * y) % 3)) % 2 === 0,
];

class Symbol {
    constructor(version) {
        this.version = version;
        this.size = version * 4 + 17;
        this.dark = Array.from({ length: this.size }, () => new Array(this.size).fill(false));
        this.fixed = Array.from({ length: this.size }, () => new Array(this.size).fill(false));
    }

    set(x, y, dark) {
        this.dark[y][x] = dark;
        this.fixed[y][x] = true;
    }

    drawPatterns() {
        const size = this.size;
        for (let i = 0; i < size; ++i) {
            this.set(6, i, i % 2 === 0);
            this.set(i, 6, i % 2 === 0);
        }
        for (const [cx, cy] of [
            [3, 3],
            [size - 4, 3],
            [3, size - 4],
        ]) {
            for (let dy = -4; dy <= 4; ++dy) {
                for (let dx = -4; dx <= 4; ++dx) {
                    const x = cx + dx;
                    const y = cy + dy;
                    const ring = Math.max(Math.abs(dx), Math.abs(dy));
                    if (x >= 0 && x < size && y >= 0 && y < size) {
                        this.set(x, y, ring !== 2 && ring !== 4);
                    }
                }
            }
        }
        const positions = alignmentPositions(this.version, size);
        const last = positions.length - 1;
        positions.forEach((cx, i) => {
            positions.forEach((cy, j) => {
                if ((i === 0 && j === 0) || (i === 0 && j === last) || (i === last && j === 0)) {
                    return;
                }
                for (let dy = -2; dy <= 2; ++dy) {
                    for (let dx = -2; dx <= 2; ++dx) {
                        this.set(cx + dx, cy + dy, Math.max(Math.abs(dx), Math.abs(dy)) !== 1);
                    }
                }
            });
        });
        this.drawFormat(0);
        if (this.version >= 7) {
            let rest = this.version;
            for (let i = 0; i < 12; ++i) {
                rest = (rest << 1) ^ ((rest >>> 11) * 0x1f25);
            }
            const bits = (this.version << 12) | rest;
            for (let i = 0; i < 18; ++i) {
                const dark = ((bits >>> i) & 1) !== 0;
                const a = size - 11 + (i % 3);
                const b = Math.floor(i / 3);
                this.set(a, b, dark);
                this.set(b, a, dark);
            }
        }
    }

    drawFormat(mask) {
        const data = (kLevelMBits << 3) | mask;
        let rest = data;
        for (let i = 0; i < 10; ++i) {
            rest = (rest << 1) ^ ((rest >>> 9) * 0x537);
        }
        const bits = ((data << 10) | rest) ^ 0x5412;
        const bit = (i) => ((bits >>> i) & 1) !== 0;
        const size = this.size;
        for (let i = 0; i <= 5; ++i) {
            this.set(8, i, bit(i));
        }
        this.set(8, 7, bit(6));
        this.set(8, 8, bit(7));
        this.set(7, 8, bit(8));
        for (let i = 9; i < 15; ++i) {
            this.set(14 - i, 8, bit(i));
        }
        for (let i = 0; i < 8; ++i) {
            this.set(size - 1 - i, 8, bit(i));
        }
        for (let i = 8; i < 15; ++i) {
            this.set(8, size - 15 + i, bit(i));
        }
        this.set(8, size - 8, true);
    }

    // The codewords in the two-column zigzag from the bottom right, round the patterns.
    drawCodewords(codewords) {
        const size = this.size;
        let i = 0;
        for (let right = size - 1; right >= 1; right -= 2) {
            if (right === 6) {
                right = 5;
            }
            for (let vertical = 0; vertical < size; ++vertical) {
                for (let j = 0; j < 2; ++j) {
                    const x = right - j;
                    const upward = ((right + 1) & 2) === 0;
                    const y = upward ? size - 1 - vertical : vertical;
                    if (!this.fixed[y][x] && i < codewords.length * 8) {
                        this.dark[y][x] = ((codewords[i >>> 3] >>> (7 - (i & 7))) & 1) !== 0;
                        ++i;
                    }
                }
            }
        }
    }

    applyMask(mask) {
        for (let y = 0; y < this.size; ++y) {
            for (let x = 0; x < this.size; ++x) {
                if (!this.fixed[y][x] && kMasks[mask](x, y)) {
                    this.dark[y][x] = !this.dark[y][x];
                }
            }
        }
    }

    // Runs of five or more alike in a row or a column, 2 x 2 blocks alike, and the balance of
    // dark and light.
    penalty() {
        const size = this.size;
        const dark = this.dark;
        let total = 0;
        for (let a = 0; a < size; ++a) {
            for (const cell of [(b) => dark[a][b], (b) => dark[b][a]]) {
                let run = 1;
                for (let b = 1; b <= size; ++b) {
                    if (b < size && cell(b) === cell(b - 1)) {
                        ++run;
                    } else {
                        total += run >= 5 ? run - 2 : 0;
                        run = 1;
                    }
                }
            }
        }
        let darkCount = 0;
        for (let y = 0; y < size; ++y) {
            for (let x = 0; x < size; ++x) {
                darkCount += dark[y][x] ? 1 : 0;
                if (
                    x + 1 < size &&
                    y + 1 < size &&
                    dark[y][x] === dark[y][x + 1] &&
                    dark[y][x] === dark[y + 1][x] &&
                    dark[y][x] === dark[y + 1][x + 1]
                ) {
                    total += 3;
                }
            }
        }
        const cells = size * size;
        total += (Math.ceil(Math.abs(darkCount * 20 - cells * 10) / cells) - 1) * 10;
        return total;
    }
}

export function qrModules(text) {
    const bytes = Array.from(new TextEncoder().encode(text));
    let version = 1;
    const bitsNeeded = (v) => 4 + (v <= 9 ? 8 : 16) + bytes.length * 8;
    while (version <= 40 && bitsNeeded(version) > dataCodewords(version) * 8) {
        ++version;
    }
    if (version > 40) {
        return null;
    }
    const codewords = interleaved(dataBits(bytes, version), version);
    let best = null;
    let bestPenalty = Infinity;
    for (let mask = 0; mask < kMasks.length; ++mask) {
        const symbol = new Symbol(version);
        symbol.drawPatterns();
        symbol.drawCodewords(codewords);
        symbol.applyMask(mask);
        symbol.drawFormat(mask);
        const penalty = symbol.penalty();
        if (penalty < bestPenalty) {
            best = symbol;
            bestPenalty = penalty;
        }
    }
    return best.dark;
}
