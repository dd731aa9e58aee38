// The browser build's downloads (linked with --js-library): screenshots, the
// frame as the BMP holds it made a PNG by the browser's own encoder, and
// finished files of the in-memory file system (recordings), each offered as a
// download.
//
// Implements: halvex_web_png, which copies the frame out of the program's
// memory (one copy, so the caller may free it at once) and returns; the rows
// are turned into a picture a band at a time in tasks of their own between
// frames, the encoding runs off the main thread (canvas.toBlob on a canvas
// kept in memory), and the download is offered when the PNG is ready. Nothing
// is kept afterwards: the canvas is let go, and the download's URL revoked
// once the browser has taken it. The page's Module.onPictureSaved(name,
// error), if it has one, hears of each picture: error '' once the download is
// handed to the browser, else why there is none.
// halvex_web_offer_file, which copies a finished file out of the in-memory
// file system into a download of its name at once; the file itself stays, so
// its name stays taken. The page's Module.onFileOffered(name, error), if it
// has one, hears of each as a picture's is heard of.
// Does not implement: a PNG in the page's file system (nothing would ever
// read it there), or a colour profile (the pixels are stored as they are).
const LibraryHalvexWebPng = {
  // A link to the blob, clicked: the browser's download of it under name
  // (on a phone its own prompt or download bar).
  $HalvexDownload: {
    offer: function(blob, name) {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = name;
      document.body.appendChild(link);
      link.click();
      link.remove();
      // The download has its own copy once it has begun.
      setTimeout(() => URL.revokeObjectURL(link.href), 1000);
    },
  },

  halvex_web_png__deps: ['$HalvexDownload'],
  // stride: the bytes of one BMP row, padding included (web.cpp gives it).
  halvex_web_png: function(pixels, width, height, stride, name) {
    let bgr = HEAPU8.slice(pixels, pixels + stride * height);
    const path = UTF8ToString(name);
    const file = path.substring(path.lastIndexOf('/') + 1);
    const told = (error) => {
      if (error) console.error('halvex: screenshot not saved: ' + file + ': ' + error);
      if (Module['onPictureSaved']) Module['onPictureSaved'](file, error);
    };
    // A canvas that lives in memory, not on the GPU, so toBlob need not read
    // it back on the main thread first.
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext('2d', {willReadFrequently: true});
    let image = context.createImageData(width, height);
    // Little-endian words: red in the lowest byte, opaque alpha on top.
    let words = new Uint32Array(image.data.buffer);
    // A band of rows per task, so no frame waits for the whole picture.
    const band = 128;
    let top = 0;
    const next = () => {
      const end = Math.min(top + band, height);
      for (let y = top; y < end; y++) {
        let p = (height - 1 - y) * stride;  // BMP rows run bottom to top
        const out = y * width;
        for (let x = 0; x < width; x++, p += 3) {
          words[out + x] = 0xFF000000 | bgr[p] << 16 | bgr[p + 1] << 8 | bgr[p + 2];
        }
      }
      context.putImageData(image, 0, 0, 0, top, width, end - top);
      top = end;
      if (top < height) {
        setTimeout(next, 0);
        return;
      }
      bgr = words = image = null;
      canvas.toBlob((blob) => {
        canvas.width = canvas.height = 0;  // the bitmap goes now, not at the next collection
        if (!blob) return told('the browser could not encode it');
        HalvexDownload.offer(blob, file);
        told('');
      }, 'image/png');
    };
    setTimeout(next, 0);
  },

  halvex_web_offer_file__deps: ['$HalvexDownload', '$FS'],
  halvex_web_offer_file: function(name) {
    const path = UTF8ToString(name);
    const file = path.substring(path.lastIndexOf('/') + 1);
    let error = '';
    try {
      HalvexDownload.offer(new Blob([FS.readFile(path)], {type: 'text/csv'}), file);
    } catch (e) {
      error = String(e.message || e);
      console.error('halvex: ' + file + ' not offered as a download: ' + error);
    }
    if (Module['onFileOffered']) Module['onFileOffered'](file, error);
  },
};

mergeInto(LibraryManager.library, LibraryHalvexWebPng);
