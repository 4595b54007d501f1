// The page's modules as the build gathered them (ZEPHA_PAGE_MODULES, set by run_unit_tests.sh),
// beside the protocol.js the protocol tool wrote from hosts/web/page_protocol.h.
import path from "node:path";
import { pathToFileURL } from "node:url";

const folder = process.env.ZEPHA_PAGE_MODULES;
if (!folder) {
    throw new Error("ZEPHA_PAGE_MODULES names no folder of the page's modules (run_unit_tests.sh)");
}

// The module at `name` inside the gathered folder, as "page/keys.js".
export function pageModule(name) {
    return import(pathToFileURL(path.join(folder, name)).href);
}
