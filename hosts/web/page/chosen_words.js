// The words and language of this page as the loader (loader.js) chose them before the program
// was fetched: the program's side of the page speaks in the same table.
export const words = window.zephaWords;
export const languageCode = window.zephaLanguage;
export const englishWords = window.zephaEnglishWords;
