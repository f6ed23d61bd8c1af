// Host commands and file store: the bridge between the page and the host's storage commands.
// Purpose: defines QV_Files (the attachment store on disk) and QV_DB (the database mirror), and mirrors every
//   local-storage write of a profile's data record to the host as `save_database`. Outside the host (an
//   ordinary browser) it defines inert versions of both objects and mirrors nothing.
// Shared variables: reads `qv-last-pf` from local storage; reaches the page through the window only.
// Wraps: Storage.prototype.setItem (in the host only), once, when this script runs.
(function () {
  'use strict';

  var isHost = Boolean(window.__HOST__ || window.__HOST_INTERNALS__);

  /** The text of every rejection of the inert objects. */
  var HOST_MISSING = 'Hôte Tarnivo non disponible';

  if (!isHost) {
    console.log('[QV-Bridge] Mode navigateur détecté — bridge inactif');
    var unavailable = function () { return Promise.reject(HOST_MISSING); };
    window.QV_Files = {
      available: false,
      save: unavailable,
      read: unavailable,
      remove: unavailable,
      list: function () { return Promise.resolve([]); },
      exportTo: unavailable,
      stats: function () { return Promise.resolve({ total_files: 0, total_size_bytes: 0 }); },
      openFolder: unavailable
    };
    window.QV_DB = {
      available: false,
      save: unavailable,
      load: function () { return Promise.resolve(null); }
    };
    return;
  }

  console.log('[QV-Bridge] Hôte Tarnivo détecté — initialisation du bridge fichiers');

  var hostInternals = window.__HOST_INTERNALS__;
  // The framework's dialogs come from its global API object, which this host does not define.
  var hostDialog = window.__HOST__ && window.__HOST__.dialog;
  var saveDialog = hostDialog && hostDialog.save;
  var openDialog = hostDialog && hostDialog.open;

  /** Sends one command; a failure to send becomes a rejection like the host's own. */
  function send(command, args) {
    try {
      return Promise.resolve(hostInternals.invoke(command, args));
    } catch (err) {
      return Promise.reject(err);
    }
  }

  /** The profile whose files a call uses: the last activated one, else "default". Read at every call. */
  function getProfileId() {
    var id = null;
    try {
      id = window.localStorage.getItem('qv-last-pf');
    } catch (err) {
      id = null;
    }
    return id ? id : 'default';
  }

  /** The file's content in base64: its data address without the head before the first comma. */
  function fileToBase64(file) {
    return new Promise(function (resolve, reject) {
      var reader = new FileReader();
      reader.onload = function () {
        var address = String(reader.result);
        resolve(address.slice(address.indexOf(',') + 1));
      };
      reader.onerror = reject;
      reader.readAsDataURL(file);
    });
  }

  var QV_Files = {
    available: true,

    save: function (opts) {
      if (!opts || !opts.file) return Promise.reject('Fichier manquant');
      var file = opts.file;
      return fileToBase64(file).then(function (base64) {
        return send('save_attachment', {
          profileId: getProfileId(),
          litigeRef: opts.litigeRef || 'unknown',
          eventId: opts.eventId || '',
          fileName: opts.fileName || file.name || 'document.pdf',
          fileDataBase64: base64,
          mimeType: file.type || 'application/pdf'
        });
      });
    },

    read: function (storedName) {
      return send('read_attachment', { profileId: getProfileId(), storedName: storedName });
    },

    remove: function (storedName, attachmentId) {
      return send('delete_attachment', {
        profileId: getProfileId(), storedName: storedName, attachmentId: attachmentId
      });
    },

    list: function (litigeRef) {
      return send('list_attachments', { profileId: getProfileId(), litigeRef: litigeRef || null });
    },

    exportTo: function (storedName, originalName) {
      if (!saveDialog) return Promise.reject('Dialog non disponible');
      return Promise.resolve(saveDialog({
        defaultPath: originalName,
        filters: [{ name: 'PDF', extensions: ['pdf'] }, { name: 'Tous les fichiers', extensions: ['*'] }]
      })).then(function (targetPath) {
        if (!targetPath) return false;
        return send('export_attachment', {
          profileId: getProfileId(), storedName: storedName, targetPath: targetPath
        });
      });
    },

    stats: function () {
      return send('get_storage_stats', { profileId: getProfileId() });
    },

    openFolder: function () {
      return QV_Files.stats().then(function (stats) {
        return send('open_in_explorer', { path: stats.attachments_path });
      });
    },

    pickFile: function (opts) {
      if (!openDialog) return Promise.reject('Dialog non disponible');
      return Promise.resolve(openDialog({
        multiple: Boolean(opts && opts.multiple),
        filters: [
          { name: 'PDF', extensions: ['pdf'] },
          { name: 'Images', extensions: ['png', 'jpg', 'jpeg'] },
          { name: 'Tous', extensions: ['*'] }
        ]
      }));
    }
  };

  var QV_DB = {
    available: true,

    save: function (data) {
      return send('save_database', {
        profileId: getProfileId(),
        dataJson: typeof data === 'string' ? data : JSON.stringify(data)
      });
    },

    load: function () {
      return send('load_database', { profileId: getProfileId() }).then(function (text) {
        if (text === null || text === undefined || text === '') return null;
        try {
          return JSON.parse(text);
        } catch (err) {
          console.error('[QV-Bridge] Erreur parsing database:', err);
          return null;
        }
      });
    }
  };

  window.QV_Files = QV_Files;
  window.QV_DB = QV_DB;

  /** Keys whose writes are mirrored: a profile's data record, and the legacy store `qv1`. */
  function isMirroredKey(key) {
    return key.indexOf('-data') !== -1 || key === 'qv1';
  }

  /** The profile a mirrored key belongs to: the id inside `qvp-<id>-data`, else the last activated one. */
  function profileIdOfKey(key) {
    var match = /^qvp-(.*)-data$/.exec(key);
    return match ? match[1] : getProfileId();
  }

  // The storage hook: the write happens first and a write that throws (storage full) mirrors nothing. The
  // mirror is sent without waiting; its failures are silent, since the next save sends the whole text again.
  var previousSetItem = Storage.prototype.setItem;
  Storage.prototype.setItem = function (key, value) {
    var result = previousSetItem.apply(this, arguments);
    try {
      var name = String(key);
      if (this === window.localStorage && isMirroredKey(name)) {
        send('save_database', {
          profileId: profileIdOfKey(name),
          dataJson: typeof value === 'string' ? value : JSON.stringify(value)
        }).catch(function () {});
      }
    } catch (err) {
      // Mirroring never disturbs the page's own write.
    }
    return result;
  };

  console.log('[QV-Bridge] Bridge initialisé — QV_Files et QV_DB disponibles');
})();
