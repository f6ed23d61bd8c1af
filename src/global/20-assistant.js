// AI assistant: the "Assistant IA" page, a chat with an outside model acting as a French-law assistant.
// Purpose: the choice of model, the provider keys (checked for their format, sealed by the host before they
//   are stored; kept in memory only outside the host), the conversation and the requests to the four
//   providers. Replies are shown as text, with line breaks and **bold** spans as the only formatting.
// Shared variables: local storage `qv_ai_model` (JSON of the chosen model) and `qv_ai_keys` (the key object
//   sealed by the host's keys:seal); reaches the host through window.__HOST_INTERNALS__ only.
// Wraps nothing. Its markup (src/pages/ai.html) comes after the script, so it is wired once the document has
//   been parsed.
(function () {
  'use strict';

  const AI_MODEL_KEY = 'qv_ai_model';
  const AI_KEYS_KEY = 'qv_ai_keys';
  const AI_WINDOW_TURNS = 10;
  const AI_MAX_TOKENS = 2048;
  const AI_TIMEOUT_MS = 120000;
  const AI_SAVED_FLASH_MS = 2000;
  const AI_INPUT_MAX_HEIGHT = 120;

  const AI_SYSTEM_PROMPT =
    'Vous êtes un assistant juridique expert en droit français. ' +
    "Vous aidez les juristes dans l'analyse des litiges, la rédaction d'actes, le calcul des délais de prescription " +
    'et la stratégie procédurale. Réponses précises et professionnelles en markdown.';

  const AI_TIMEOUT_TEXT = 'Aucune réponse après 120 secondes. La demande a été abandonnée, vous pouvez la renvoyer.';
  const AI_NO_REPLY_TEXT = 'Réponse inattendue du fournisseur : aucun texte de réponse.';
  const AI_MEMORY_ONLY_NOTE = "Hors de l'application, la clé reste en mémoire uniquement : elle n'est jamais enregistrée.";

  /** The providers by id: display name and the key format check (it only informs). */
  const aiProviders = {
    anthropic: { name: 'Anthropic', validate: (key) => key.startsWith('sk-ant-') },
    openai: { name: 'OpenAI', validate: (key) => key.startsWith('sk-') },
    google: { name: 'Google AI', validate: (key) => key.startsWith('AIza') },
    mistral: { name: 'Mistral AI', validate: (key) => key.length > 20 },
  };

  /**
   * Each provider's documented request and reply. `alternating`: the provider wants the turns to open with a
   * question and to alternate between user and assistant.
   */
  const AI_REQUESTS = {
    anthropic: {
      alternating: true,
      url: () => 'https://api.anthropic.com/v1/messages',
      headers: (key) => ({
        'x-api-key': key,
        'anthropic-version': '2023-06-01',
        'anthropic-dangerous-direct-browser-access': 'true',
      }),
      body: (model, turns) => ({ model, max_tokens: AI_MAX_TOKENS, system: AI_SYSTEM_PROMPT, messages: turns }),
      reply: (data) => data?.content?.[0]?.text,
    },
    openai: {
      alternating: false,
      url: () => 'https://api.openai.com/v1/chat/completions',
      headers: (key) => ({ Authorization: 'Bearer ' + key }),
      body: chatCompletionsBody,
      reply: (data) => data?.choices?.[0]?.message?.content,
    },
    google: {
      alternating: true,
      url: (model, key) => 'https://generativelanguage.googleapis.com/v1beta/models/' + encodeURIComponent(model) +
        ':generateContent?key=' + encodeURIComponent(key),
      headers: () => ({}),
      body: (model, turns) => ({
        system_instruction: { parts: [{ text: AI_SYSTEM_PROMPT }] },
        contents: turns.map((t) => ({ role: t.role === 'assistant' ? 'model' : 'user', parts: [{ text: t.content }] })),
        generationConfig: { maxOutputTokens: AI_MAX_TOKENS },
      }),
      reply: (data) => data?.candidates?.[0]?.content?.parts?.[0]?.text,
    },
    mistral: {
      alternating: true,
      url: () => 'https://api.mistral.ai/v1/chat/completions',
      headers: (key) => ({ Authorization: 'Bearer ' + key }),
      body: chatCompletionsBody,
      reply: (data) => data?.choices?.[0]?.message?.content,
    },
  };

  function chatCompletionsBody(model, turns) {
    return { model, max_tokens: AI_MAX_TOKENS, messages: [{ role: 'system', content: AI_SYSTEM_PROMPT }, ...turns] };
  }

  const ICONS = {
    check: '<svg viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="3" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true"><path d="M5 12l5 5L20 7"/></svg>',
    cross: '<svg viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="3" stroke-linecap="round" aria-hidden="true"><path d="M6 6l12 12M18 6L6 18"/></svg>',
    eye: '<svg viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true"><path d="M1 12s4-8 11-8 11 8 11 8-4 8-11 8-11-8-11-8z"/><circle cx="12" cy="12" r="3"/></svg>',
    eyeOff: '<svg viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true"><path d="M17.9 17.9A10.4 10.4 0 0 1 12 20C5 20 1 12 1 12a18.5 18.5 0 0 1 5.1-5.9M9.9 4.2A9.1 9.1 0 0 1 12 4c7 0 11 8 11 8a18.3 18.3 0 0 1-2.2 3.2M14.1 14.1a3 3 0 1 1-4.2-4.2"/><path d="M1 1l22 22"/></svg>',
    star: '<svg viewBox="0 0 24 24" fill="currentColor" aria-hidden="true"><path d="M12 2l2.2 6.6L21 11l-6.8 2.4L12 20l-2.2-6.6L3 11l6.8-2.4z"/></svg>',
  };

  let aiCurrentModel = { model: 'claude-sonnet-4-20250514', provider: 'anthropic' };
  let aiApiKeys = {};
  let aiConversationHistory = [];
  let aiSending = false;
  let aiSavedFlashTimer = null;
  let aiKeySaveCount = 0;

  // --- Keys: sealed by the host, memory only elsewhere ---

  /** The host's call object, or null in an ordinary browser. */
  function aiHost() {
    const host = window.__HOST_INTERNALS__;
    return host && typeof host.invoke === 'function' ? host : null;
  }

  function aiInvoke(host, command, args) {
    return new Promise((resolve) => resolve(host.invoke(command, args)));
  }

  /** Seals aiApiKeys through the host and stores it; outside the host nothing is written. */
  function aiStoreKeys() {
    const host = aiHost();
    if (!host) return Promise.resolve(false);
    const save = ++aiKeySaveCount;
    return aiInvoke(host, 'keys:seal', { text: JSON.stringify(aiApiKeys) })
      .then((sealed) => {
        // A later save may have been sealed first; only the last one is kept.
        if (save === aiKeySaveCount) localStorage.setItem(AI_KEYS_KEY, sealed);
        return true;
      })
      .catch((err) => {
        console.warn('aiSaveKey: clés non enregistrées:', err && err.message ? err.message : err);
        return false;
      });
  }

  /** The stored keys opened by the host: {} when absent, outside the host, or not openable by this user. */
  function aiReadStoredKeys() {
    const host = aiHost();
    let sealed = null;
    try {
      sealed = localStorage.getItem(AI_KEYS_KEY);
    } catch (err) {
      sealed = null;
    }
    if (!host || !sealed) return Promise.resolve({});
    return aiInvoke(host, 'keys:open', { sealed })
      .then((text) => {
        const parsed = JSON.parse(text);
        const keys = {};
        if (parsed && typeof parsed === 'object') {
          for (const id of Object.keys(aiProviders)) {
            if (typeof parsed[id] === 'string') keys[id] = parsed[id];
          }
        }
        return keys;
      })
      .catch(() => ({}));
  }

  // --- The left panel ---

  function aiSelectModel(option) {
    document.querySelectorAll('#ai-model-list-settings .ai-model-option').forEach((o) => {
      o.classList.remove('selected');
      o.setAttribute('aria-pressed', 'false');
      const slot = o.querySelector('.ai-model-check');
      if (slot) slot.textContent = '';
    });
    option.classList.add('selected');
    option.setAttribute('aria-pressed', 'true');
    const check = option.querySelector('.ai-model-check');
    if (check) check.innerHTML = ICONS.check;

    aiCurrentModel = { model: option.dataset.model, provider: option.dataset.provider };
    const provider = aiCurrentModel.provider;
    for (const id of Object.keys(aiProviders)) {
      const group = document.getElementById('ai-apikey-group-' + id);
      if (group) group.hidden = id !== provider;
    }
    const label = document.getElementById('ai-apikey-provider-label');
    if (label) label.textContent = aiProviders[provider] ? aiProviders[provider].name : provider;
    const badge = document.getElementById('ai-model-badge-2');
    const name = option.querySelector('.ai-model-label');
    if (badge && name) badge.textContent = name.textContent;
    try {
      localStorage.setItem(AI_MODEL_KEY, JSON.stringify(aiCurrentModel));
    } catch (err) {
      // the choice still applies to this session
    }
  }

  function aiToggleKey(inputId, button) {
    const field = document.getElementById(inputId);
    if (!field) return;
    const show = field.type === 'password';
    field.type = show ? 'text' : 'password';
    button.innerHTML = show ? ICONS.eyeOff : ICONS.eye;
  }

  function aiValidateKey(providerId) {
    const field = document.getElementById('ai-apikey-' + providerId);
    const status = document.getElementById('ai-apikey-status-' + providerId);
    const provider = aiProviders[providerId];
    if (!field || !status || !provider) return;
    const key = field.value.trim();
    if (!key) {
      status.className = 'ai-apikey-status empty';
      status.textContent = '○ Aucune clé configurée';
    } else if (provider.validate(key)) {
      status.className = 'ai-apikey-status valid';
      status.innerHTML = ICONS.check + ' Format valide';
    } else {
      status.className = 'ai-apikey-status invalid';
      status.innerHTML = ICONS.cross + ' Format incorrect';
    }
  }

  function aiSaveKey() {
    const provider = aiCurrentModel.provider;
    const field = document.getElementById('ai-apikey-' + provider);
    if (!field) return;
    aiApiKeys[provider] = field.value.trim();
    aiStoreKeys();
    aiFlashSaved();
  }

  function aiFlashSaved() {
    const button = document.getElementById('ai-save-key');
    if (!button) return;
    clearTimeout(aiSavedFlashTimer);
    button.textContent = 'Sauvegardée !';
    button.classList.add('ai-saved');
    aiSavedFlashTimer = setTimeout(() => {
      button.textContent = 'Sauvegarder la clé';
      button.classList.remove('ai-saved');
    }, AI_SAVED_FLASH_MS);
  }

  function aiLoadSavedSettings() {
    let saved = null;
    try {
      saved = JSON.parse(localStorage.getItem(AI_MODEL_KEY));
    } catch (err) {
      saved = null;
    }
    if (saved && typeof saved.model === 'string') {
      const option = [...document.querySelectorAll('#ai-model-list-settings .ai-model-option')]
        .find((o) => o.dataset.model === saved.model);
      if (option) aiSelectModel(option);
    }
    return aiReadStoredKeys().then((keys) => {
      for (const [id, key] of Object.entries(keys)) {
        if (Object.hasOwn(aiApiKeys, id)) continue; // saved again while the host was opening the stored ones
        aiApiKeys[id] = key;
        const field = document.getElementById('ai-apikey-' + id);
        if (key && field) {
          field.value = key;
          aiValidateKey(id);
        }
      }
    });
  }

  // --- The conversation ---

  function aiAvatar(role) {
    const avatar = document.createElement('div');
    avatar.className = 'ai-avatar ' + (role === 'user' ? 'ai-avatar-user' : 'ai-avatar-bot');
    if (role === 'user') avatar.textContent = 'Moi';
    else avatar.innerHTML = ICONS.star;
    return avatar;
  }

  /** Appends a bubble holding `content` (a node built from text, never from outside markup). */
  function aiAddBubble(role, content) {
    const msgs = document.getElementById('ai-msgs');
    const row = document.createElement('div');
    row.className = 'ai-msg ' + (role === 'user' ? 'ai-msg-user' : 'ai-msg-bot');
    const bubble = document.createElement('div');
    bubble.className = 'ai-bubble';
    bubble.appendChild(content);
    row.append(aiAvatar(role), bubble);
    msgs.appendChild(row);
    msgs.scrollTop = msgs.scrollHeight;
    return row;
  }

  /** Text with its line breaks kept, as nodes. */
  function aiTextWithBreaks(text, into) {
    text.split('\n').forEach((line, i) => {
      if (i) into.appendChild(document.createElement('br'));
      if (line) into.appendChild(document.createTextNode(line));
    });
    return into;
  }

  /** A reply as nodes: line breaks and the shortest **spans** in bold; everything else stays text. */
  function aiFormatReply(text) {
    const fragment = document.createDocumentFragment();
    const parts = String(text).split(/\*\*([\s\S]+?)\*\*/);
    parts.forEach((part, i) => {
      if (i % 2) fragment.appendChild(aiTextWithBreaks(part, document.createElement('strong')));
      else aiTextWithBreaks(part, fragment);
    });
    return fragment;
  }

  function aiDangerLine(text) {
    const line = document.createElement('span');
    line.className = 'ai-error';
    line.textContent = text;
    return line;
  }

  function aiNoKeyNotice(providerName) {
    const fragment = document.createDocumentFragment();
    const line = document.createElement('span');
    line.className = 'ai-error';
    const name = document.createElement('strong');
    name.textContent = providerName;
    line.append('⚠ Aucune clé API configurée pour ', name, '.');
    fragment.append(line, document.createElement('br'), document.createElement('br'),
      'Entrez votre clé dans le panneau de gauche.');
    return fragment;
  }

  function aiShowTyping() {
    const content = document.createElement('span');
    content.className = 'ai-typing';
    content.textContent = 'Réflexion en cours…';
    aiAddBubble('assistant', content).id = 'ai-typing-indicator';
  }

  function aiHideTyping() {
    const typing = document.getElementById('ai-typing-indicator');
    if (typing) typing.remove();
  }

  function aiResetInputHeight(input) {
    input.style.height = '';
  }

  function aiFitInput(input) {
    input.style.height = 'auto';
    input.style.height = Math.min(input.scrollHeight, AI_INPUT_MAX_HEIGHT) + 'px';
  }

  function aiSendMsg() {
    const input = document.getElementById('ai-input-2');
    const question = input.value.trim();
    if (aiSending || !question) return;
    input.value = '';
    aiResetInputHeight(input);

    const providerId = aiCurrentModel.provider;
    const questionNode = document.createElement('span');
    questionNode.className = 'ai-question';
    questionNode.textContent = question;
    if (!aiApiKeys[providerId]) {
      aiAddBubble('user', questionNode);
      aiAddBubble('assistant', aiNoKeyNotice(aiProviders[providerId] ? aiProviders[providerId].name : providerId));
      return;
    }
    aiAddBubble('user', questionNode);
    aiConversationHistory.push({ role: 'user', content: question });
    aiShowTyping();
    aiSending = true;
    aiCallAPI(aiConversationHistory.slice(-AI_WINDOW_TURNS))
      .then((reply) => {
        aiConversationHistory.push({ role: 'assistant', content: reply });
        aiHideTyping();
        aiAddBubble('assistant', aiFormatReply(reply));
      }, (err) => {
        aiHideTyping();
        const message = err && err.message ? err.message : "Impossible de contacter l'API.";
        aiAddBubble('assistant', aiDangerLine('Erreur : ' + message));
      })
      .finally(() => {
        aiSending = false;
      });
  }

  function aiClear() {
    const msgs = document.getElementById('ai-msgs');
    const box = document.createElement('div');
    box.className = 'ai-welcome';
    const title = document.createElement('strong');
    title.className = 'ai-welcome-title';
    title.textContent = 'Assistant juridique IA';
    box.append(title, document.createElement('br'), 'Conversation effacée. Posez une nouvelle question.');
    msgs.replaceChildren(box);
    aiConversationHistory = [];
  }

  // --- Requests ---

  /**
   * The turns as the provider accepts them. Where turns must open with a question and alternate, a leading
   * reply is left out, and of two turns of the same role in a row (a question whose request failed, then
   * the next one) only the later is sent. What the conversation shows is not changed.
   */
  function aiTurnsFor(request, messages) {
    const turns = messages.map((m) => ({ role: m.role, content: m.content }));
    if (!request.alternating) return turns;
    const sent = [];
    for (const turn of turns) {
      if (!sent.length && turn.role !== 'user') continue;
      if (sent.length && sent[sent.length - 1].role === turn.role) sent[sent.length - 1] = turn;
      else sent.push(turn);
    }
    return sent;
  }

  async function aiReadResponse(response, request) {
    const text = await response.text();
    let data = null;
    try {
      data = JSON.parse(text);
    } catch (err) {
      data = null;
    }
    if (!response.ok) {
      const message = data && data.error && typeof data.error.message === 'string' && data.error.message;
      throw new Error(message || 'Erreur ' + response.status);
    }
    const reply = request.reply(data);
    if (typeof reply !== 'string') throw new Error(AI_NO_REPLY_TEXT);
    return reply;
  }

  /** One request to the selected provider: resolves with the reply text, rejects with an Error to show. */
  function aiCallAPI(messages) {
    const { model, provider } = aiCurrentModel;
    const key = aiApiKeys[provider];
    const name = aiProviders[provider] ? aiProviders[provider].name : provider;
    if (!key) {
      return Promise.reject(new Error('Aucune clé API configurée pour ' + name + '. Entrez votre clé dans le panneau de gauche.'));
    }
    const request = Object.hasOwn(AI_REQUESTS, provider) ? AI_REQUESTS[provider] : null;
    if (!request) return Promise.reject(new Error('Fournisseur non supporté: ' + provider));

    const controller = new AbortController();
    const timer = setTimeout(() => controller.abort(), AI_TIMEOUT_MS);
    return fetch(request.url(model, key), {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', ...request.headers(key) },
      body: JSON.stringify(request.body(model, aiTurnsFor(request, messages))),
      signal: controller.signal,
    })
      .then((response) => aiReadResponse(response, request))
      .catch((err) => {
        throw controller.signal.aborted ? new Error(AI_TIMEOUT_TEXT) : err;
      })
      .finally(() => clearTimeout(timer));
  }

  // --- Wiring, once the page's markup exists ---

  function aiWire() {
    const list = document.getElementById('ai-model-list-settings');
    if (!list) return false;
    list.addEventListener('click', (e) => {
      const option = e.target.closest('.ai-model-option');
      if (option) aiSelectModel(option);
    });
    document.querySelectorAll('#page-ai .ai-apikey-input').forEach((field) => {
      field.addEventListener('input', () => aiValidateKey(field.dataset.provider));
    });
    document.querySelectorAll('#page-ai .ai-apikey-eye').forEach((button) => {
      button.addEventListener('click', () => aiToggleKey(button.dataset.keyInput, button));
    });
    document.getElementById('ai-save-key').addEventListener('click', aiSaveKey);
    document.getElementById('ai-clear-btn').addEventListener('click', aiClear);
    document.getElementById('ai-send-btn').addEventListener('click', aiSendMsg);
    const input = document.getElementById('ai-input-2');
    input.addEventListener('keydown', (e) => {
      if (e.key === 'Enter' && !e.shiftKey && !e.isComposing) {
        e.preventDefault();
        aiSendMsg();
      }
    });
    input.addEventListener('input', () => aiFitInput(input));
    if (!aiHost()) {
      document.getElementById('ai-key-note-text').textContent = AI_MEMORY_ONLY_NOTE;
      document.getElementById('ai-key-note').classList.add('ai-key-note-memory');
    }
    return true;
  }

  function aiStart() {
    if (aiWire()) aiLoadSavedSettings();
  }

  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', aiStart);
  else aiStart();
})();
