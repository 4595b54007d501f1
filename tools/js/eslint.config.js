// The lint rules of Zepha's JavaScript, as tools/check-format.sh runs them from the top of the
// tree (eslint --config tools/js/eslint.config.js): the recommended rules, every block braced as
// in the C++, and for each kind of file the globals it may name.
import js from "@eslint/js";
import globals from "globals";

// What emscripten's runtime gives the scripts bundled ahead of a compiled program.
const kEmscripten = {
    Module: "readonly",
    HEAP32: "readonly",
    HEAPU8: "readonly",
    HEAPU32: "readonly",
    HEAPF64: "readonly",
    UTF8ToString: "readonly",
    lengthBytesUTF8: "readonly",
    stringToUTF8: "readonly",
};

export default [
    js.configs.recommended,
    {
        rules: {
            curly: "error",
            eqeqeq: ["error", "always", { null: "ignore" }],
            "no-var": "error",
            "prefer-const": "error",
            // The Japanese texts space with the ideographic space.
            "no-irregular-whitespace": ["error", { skipStrings: true, skipTemplates: true }],
            "no-unused-vars": ["error", { args: "after-used" }],
        },
    },
    // The page's modules run in the browser.
    {
        files: ["hosts/web/**/*.js"],
        languageOptions: { sourceType: "module", globals: globals.browser },
    },
    // Only the door to the program's memory, the page's side of the host and the lab's worker
    // reach the compiled program.
    {
        files: ["hosts/web/page/program_memory.js", "hosts/web/page/program.js"],
        languageOptions: { globals: kEmscripten },
    },
    {
        files: ["hosts/web/lab/worker.js"],
        languageOptions: { globals: { ...globals.worker, ...kEmscripten } },
    },
    {
        files: ["hosts/web/offline/service_worker.js"],
        languageOptions: { sourceType: "script", globals: globals.serviceworker },
    },
    // The tests and tools run under Node.js; the browser tests hand functions to the page.
    {
        files: ["tests/**/*.mjs", "tools/**/*.mjs", "tools/js/*.js"],
        languageOptions: { sourceType: "module", globals: { ...globals.node, ...globals.browser } },
    },
];
