// The one door to the compiled program's memory and exports: the rest of the page never names
// emscripten's globals, which are looked up at every call because memory growth replaces them.

// Calls the program's exported C function `name`.
export function call(name, ...values) {
    return Module["_" + name](...values);
}

export function setWord(address, value) {
    HEAP32[address >> 2] = value;
}

export function writeInts(address, values) {
    HEAP32.set(values, address >> 2);
}

export function readInts(address, count) {
    return HEAP32.subarray(address >> 2, (address >> 2) + count);
}

export function readDoubles(address, count) {
    return HEAPF64.subarray(address >> 3, (address >> 3) + count);
}

// A copy of `count` bytes at `address`.
export function copyBytes(address, count) {
    return HEAPU8.slice(address, address + count);
}

// The zero-ended Latin-1 text at `address`, or its first `count` bytes.
export function byteText(address, count) {
    const end = count === undefined ? HEAPU8.indexOf(0, address) : address + count;
    return String.fromCharCode(...HEAPU8.subarray(address, end));
}
