// AI assistant: moves the assistant page into the main content area.
// Purpose: #page-ai is placed after the main script in the document; once the document has been parsed it
//   joins the other pages inside #main (unless it is already there), so page switching shows it like them.
// Shared variables: none. Wraps nothing.
(function () {
  'use strict';

  function moveAiPage() {
    const page = document.getElementById('page-ai');
    const main = document.getElementById('main');
    if (page && main && !main.contains(page)) main.appendChild(page);
  }

  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', moveAiPage);
  else moveAiPage();
})();
